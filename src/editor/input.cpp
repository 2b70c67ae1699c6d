/*
 * Takes the waiting SDL events to the editing, view, panel and prompt functions, then draws the
 * frame if needed. EditorFrame drains the queue through HandleEditorEvent, which splits the events
 * among the mouse and key handlers. These share App: the pointer's last position, the dragging
 * flags and the open prompt, which takes the keys and holds back presses while it is shown.
 * Editing.revision tells EditorFrame that the map has changed since it was last drawn.
 */
#include "editor/input.h"

#include "editor/app.h"
#include "editor/draw.h"
#include "editor/editing.h"
#include "editor/panel.h"
#include "editor/session.h"
#include "editor/test_play.h"
#include "editor/view.h"

// The longest answer a question takes.
static const size_t LongestAnswer = 200;

static void WorldUnderPointer(float* wx, float* wy) { WindowToWorld(App.mouseX, App.mouseY, wx, wy); }

static void MouseMoved(const SDL_MouseMotionEvent& m) {
    int dx = m.x - App.mouseX, dy = m.y - App.mouseY;
    App.mouseX = m.x, App.mouseY = m.y;
    float wx, wy;
    if (App.panning) {
        // Negated so the map follows the pointer: dragging 10 pixels right moves the view 10 left.
        PanView(-dx, -dy);
    } else if (App.overviewDragging) {
        if (OverviewPoint(m.x, m.y, &wx, &wy)) CentreViewOn(wx, wy);
    } else if (App.prompt == NoPrompt) {
        WorldUnderPointer(&wx, &wy);
        EditorMove(wx, wy);
    }
}

static void ButtonDown(const SDL_MouseButtonEvent& b) {
    // Kept up to date even under a prompt, so the next movement is measured from the right place.
    App.mouseX = b.x, App.mouseY = b.y;
    if (App.prompt != NoPrompt) return;
    bool onView = InView(b.x, b.y);
    // SDL reports each wheel notch as a button press.
    if (b.button == SDL_BUTTON_WHEELUP || b.button == SDL_BUTTON_WHEELDOWN) {
        if (onView) ZoomViewAt(b.button == SDL_BUTTON_WHEELUP ? 1 : -1, b.x, b.y);
        return;
    }
    // Tested before the left and right buttons, so that with space held over the view they pan
    // instead of painting; the middle one pans from anywhere in the window.
    if (b.button == SDL_BUTTON_MIDDLE || (onView && App.spaceHeld)) {
        App.panning = true;
        return;
    }
    if (b.button != SDL_BUTTON_LEFT && b.button != SDL_BUTTON_RIGHT) return;
    float wx, wy;
    if (onView) {
        WorldUnderPointer(&wx, &wy);
        EditorPress(wx, wy, b.button == SDL_BUTTON_RIGHT);
    } else if (OverviewPoint(b.x, b.y, &wx, &wy)) {
        CentreViewOn(wx, wy);
        App.overviewDragging = true;
    } else if (const PanelButton* button = PanelButtonAt(b.x, b.y)) {
        PressPanelButton(*button, b.button == SDL_BUTTON_RIGHT);
    }
}

static void ButtonUp(const SDL_MouseButtonEvent& b) {
    App.mouseX = b.x, App.mouseY = b.y;
    // While panning, any button coming up ends it, since space lets the left or right one start
    // it.
    if (b.button == SDL_BUTTON_MIDDLE || App.panning) App.panning = false;
    App.overviewDragging = false;
    // The view is not tested here: a stroke begun on the map must end, and be recorded, even when
    // the button comes up over the panel.
    if ((b.button == SDL_BUTTON_LEFT || b.button == SDL_BUTTON_RIGHT) && Editing.pressed) {
        float wx, wy;
        WorldUnderPointer(&wx, &wy);
        EditorRelease(wx, wy);
    }
}

static void TypeIntoAnswer(const SDL_keysym& key) {
    // key.unicode is filled in because StartEditor turns SDL's translation on. Only printable
    // ASCII, 32 to 126, is added, so a Tab leaves no mark.
    if (key.sym == SDLK_BACKSPACE) {
        if (!App.answer.empty()) App.answer.erase(App.answer.size() - 1);
    } else if (key.unicode >= 32 && key.unicode < 127 && App.answer.size() < LongestAnswer) {
        App.answer += (char)key.unicode;
    }
}

static void PromptKey(const SDL_keysym& key) {
    if (key.sym == SDLK_ESCAPE) CancelPrompt();
    else if (App.prompt == PromptNewMap || App.prompt == PromptUnsaved || App.prompt == PromptRecover) ChoosePromptOption(key.sym);
    else if (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) AnswerPrompt();
    else TypeIntoAnswer(key);
}

// Keys held with Ctrl: the file, the clipboard and undo.
static bool ControlKey(const SDL_keysym& key) {
    bool shift = (key.mod & KMOD_SHIFT) != 0;
    float wx, wy;
    WorldUnderPointer(&wx, &wy);
    switch (key.sym) {
    case SDLK_z: shift ? EditorRedo() : EditorUndo(); return true;
    case SDLK_y: EditorRedo(); return true;
    case SDLK_c: EditorCopy(); return true;
    case SDLK_x: EditorCut(); return true;
    case SDLK_v: EditorPaste(wx, wy); return true;
    case SDLK_a: EditorSelectAll(); return true;
    // Without a path Ctrl+S asks for one, as Ctrl+Shift+S does in either case. The cast makes both
    // arms void, as the conditional needs.
    case SDLK_s: shift || App.path.empty() ? AskForAnswer(PromptSaveAs, App.path) : (void)SaveMap(); return true;
    case SDLK_o: AskToOpen(); return true;
    case SDLK_n: AskForNewMap(); return true;
    case SDLK_p: AskForAnswer(PromptPicture, PicturePathFor(App.path)); return true;
    case SDLK_q: RequestQuit(); return true;
    // False sends the key on to PlainKey, so Ctrl with an unlisted key acts as the key alone.
    default: return false;
    }
}

static void SetTool(int tool) { Editing.tool = tool; }

// Keys alone: tools, paints, the brush, the view, test play, the help and the map's words.
static void PlainKey(const SDL_keysym& key) {
    float wx, wy;
    WorldUnderPointer(&wx, &wy);
    int step = View.w / 4;
    switch (key.sym) {
    case SDLK_b: SetTool(ToolBrush); break;
    case SDLK_l: SetTool(ToolLine); break;
    case SDLK_r: SetTool(ToolRect); break;
    case SDLK_o: SetTool(ToolOutline); break;
    case SDLK_f: SetTool(ToolFill); break;
    case SDLK_s: SetTool(ToolSelect); break;
    case SDLK_1: case SDLK_2: case SDLK_3: case SDLK_4: case SDLK_5: case SDLK_6: case SDLK_7:
        // Follows the order of PaintKind: 1 gives 0, PaintLandKind, and 7 gives 6, PaintExactKind.
        // Reordering the enum moves the keys.
        Editing.paint = key.sym - SDLK_1;
        break;
    case SDLK_LEFTBRACKET: Editing.brush = Editing.brush > 1 ? Editing.brush - 1 : 1; break;
    case SDLK_RIGHTBRACKET: Editing.brush = Editing.brush < MaxBrush ? Editing.brush + 1 : MaxBrush; break;
    case SDLK_k: EditorPickTile(wx, wy); break;
    case SDLK_DELETE: EditorDeleteSelection(); break;
    // Escape closes the help first; the selection goes only when no help is shown.
    case SDLK_ESCAPE: App.helpShown ? (void)(App.helpShown = false) : EditorSelectNone(); break;
    case SDLK_PLUS: case SDLK_EQUALS: case SDLK_KP_PLUS: ZoomViewAt(1, View.x + View.w / 2, View.y + View.h / 2); break;
    case SDLK_MINUS: case SDLK_KP_MINUS: ZoomViewAt(-1, View.x + View.w / 2, View.y + View.h / 2); break;
    case SDLK_0: case SDLK_HOME: ViewWholeMap(); break;
    case SDLK_LEFT: PanView(-step, 0); break;
    case SDLK_RIGHT: PanView(step, 0); break;
    case SDLK_UP: PanView(0, -step); break;
    case SDLK_DOWN: PanView(0, step); break;
    case SDLK_g: App.gridShown = !App.gridShown; break;
    case SDLK_t: case SDLK_F5: StartTestPlay(); break;
    case SDLK_F1: App.helpShown = !App.helpShown; break;
    case SDLK_F2: AskForAnswer(PromptName, App.name); break;
    case SDLK_F3: AskForAnswer(PromptAuthor, App.author); break;
    case SDLK_F4: AskForAnswer(PromptDescription, App.description); break;
    case SDLK_SPACE: App.spaceHeld = true; break;
    default: break;
    }
}

static void KeyDown(const SDL_keysym& key) {
    // An open prompt takes all keys, Ctrl ones included, so typing an answer cannot switch tools
    // or edit the map.
    if (App.prompt != NoPrompt) {
        PromptKey(key);
        return;
    }
    if ((key.mod & KMOD_CTRL) && ControlKey(key)) return;
    PlainKey(key);
}

void HandleEditorEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT: RequestQuit(); break;
    case SDL_VIDEORESIZE: ResizeEditorWindow(e.resize.w, e.resize.h); break;
    case SDL_MOUSEMOTION: MouseMoved(e.motion); break;
    case SDL_MOUSEBUTTONDOWN: ButtonDown(e.button); break;
    case SDL_MOUSEBUTTONUP: ButtonUp(e.button); break;
    case SDL_KEYDOWN: KeyDown(e.key.keysym); break;
    case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_SPACE) App.spaceHeld = false;
        break;
    default: break;
    }
}

// How often a frame with nothing new is drawn all the same: the selection's blink, a note
// running out, a window uncovered without telling.
static const int IdleRedrawFrames = 15;

void DrawEditorFrame() {
    DrawEditor();
    SDL_Flip(App.window);
}

void EditorFrame() {
    static int drawnRevision = -1;
    SDL_Event e;
    bool handled = false;
    while (!App.testPlaying && SDL_PollEvent(&e)) HandleEditorEvent(e), handled = true;
    // An event may have started test play: the loop stops there, later events stay in the queue,
    // and the editor's picture is not drawn.
    if (App.testPlaying) return;
    CheckMapIfChanged();
    KeepRecoveryFile();
    // With 16 ms frames, every fifteenth comes about 240 ms apart, some four redraws a second when
    // nothing happens.
    if (handled || drawnRevision != Editing.revision || App.frames % IdleRedrawFrames == 0) {
        DrawEditorFrame();
        drawnRevision = Editing.revision;
    }
    App.frames++;
}
