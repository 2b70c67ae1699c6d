/*
 * Keeps the editor's window, caption and status note in step with the one shared App state.
 * Opening and resizing both go through OpenEditorWindow, which stores the size SDL gave, not the
 * size asked for, before the view and panel are laid out from it. Unsaved changes are found by
 * comparing two revision numbers.
 */
#include "editor/app.h"

#include <cstdio>

#include "editor/editing.h"
#include "editor/panel.h"
#include "editor/view.h"

EditorAppState App = {};

// How long a note for the mapper stays in the status line.
static const Uint32 NoteMs = 5000;

void NoteForMapper(const std::string& text) {
    App.note = text;
    App.noteUntil = SDL_GetTicks() + NoteMs;
    fprintf(stderr, "quorb-editor: %s\n", text.c_str());
}

bool HasUnsavedChanges() { return Editing.revision != App.savedRevision; }

void UpdateCaption() {
    std::string caption = "Quorb map editor - " + (App.name.empty() ? std::string("unnamed map") : App.name);
    caption += " (" + (App.path.empty() ? std::string("not saved yet") : App.path) + ")";
    if (HasUnsavedChanges()) caption += " *";
    SDL_WM_SetCaption(caption.c_str(), nullptr);
}

void LayOutWindow() {
    PlaceView(0, 0, App.windowW - PanelWidth, App.windowH - StatusHeight);
    LayOutPanel(App.windowW - PanelWidth, 0, App.windowH - StatusHeight);
}

bool OpenEditorWindow(int w, int h) {
    App.window = SDL_SetVideoMode(w, h, App.bitsPerPixel, SDL_SWSURFACE | SDL_RESIZABLE);
    if (!App.window) return false;
    App.windowW = App.window->w, App.windowH = App.window->h;
    LayOutWindow();
    return true;
}

void ResizeEditorWindow(int w, int h) {
    // At this smallest size the view still gets 408 by 456 pixels beside the panel and above the
    // status line.
    if (w < 640) w = 640;
    if (h < 480) h = 480;
    if (OpenEditorWindow(w, h)) return;
    NoteForMapper("the window cannot be resized");
}

