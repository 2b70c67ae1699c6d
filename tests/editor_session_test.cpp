#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "display/display.h"
#include "editor/app.h"
#include "editor/editing.h"
#include "editor/editor_main.h"
#include "editor/input.h"
#include "editor/map_access.h"
#include "editor/panel.h"
#include "editor/session.h"
#include "editor/test_play.h"
#include "editor/tile_facts.h"
#include "editor/view.h"
#include "overlay/pause_overlay.h"
#include "frontend/run_timer.h"
#include "shell/frame_loop.h"
#include "world/actors.h"
#include "world/new_game.h"
#include "world/tile_map.h"
#include "test_support.h"

namespace {

// The editor started headless in a folder with the game's media; the mapper's hands are
// synthetic events, handled by the editor's own frames.
class EditorSession : public ::testing::Test {
protected:
    std::string folder;  // where the test works, beside the media
    void SetUp() override {
        ASSERT_TRUE(EnterTempDirWithMedia());
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        folder = cwd;
        App.bitsPerPixel = 32;
        Editing.tool = ToolBrush, Editing.paint = PaintLandKind, Editing.landTile = TileGrass, Editing.brush = 1;
    }
    // Clicks the palette's picture of a tile.
    void PickFromPalette(int tile) {
        for (int k = 0; k < PanelButtonCount; k++) {
            const PanelButton& b = PanelButtons[k];
            if (b.kind != ButtonTile || b.value != tile) continue;
            Move(b.x + 5, b.y + 5);
            Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, b.x + 5, b.y + 5);
            Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, b.x + 5, b.y + 5);
        }
    }
    void Start(const char* path) { ASSERT_TRUE(StartEditor(path, 1000, 700)); }
    void Frames(int n = 1) {
        for (int k = 0; k < n; k++) EditorFrame();
    }
    // The window point of a cell's middle at the current view.
    static void CellPoint(int cx, int cy, int* x, int* y) { WorldToWindow(cx * 50 + 25.0f, cy * 50 + 25.0f, x, y); }
    static void Push(SDL_Event e) { SDL_PushEvent(&e); }
    void Move(int x, int y) {
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = (Uint16)x, e.motion.y = (Uint16)y;
        Push(e);
        Frames();
    }
    void Button(Uint8 type, int button, int x, int y) {
        SDL_Event e = {};
        e.type = type;
        e.button.button = (Uint8)button, e.button.x = (Uint16)x, e.button.y = (Uint16)y;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        Push(e);
        Frames();
    }
    // A press at one cell, a drag through the cells between, a release at the last.
    void Drag(int x0, int y0, int x1, int y1, int button = SDL_BUTTON_LEFT) {
        int px, py;
        CellPoint(x0, y0, &px, &py);
        Move(px, py);
        Button(SDL_MOUSEBUTTONDOWN, button, px, py);
        for (int k = 1; k <= 4; k++) {
            CellPoint(x0 + (x1 - x0) * k / 4, y0 + (y1 - y0) * k / 4, &px, &py);
            Move(px, py);
        }
        Button(SDL_MOUSEBUTTONUP, button, px, py);
    }
    void Click(int cx, int cy, int button = SDL_BUTTON_LEFT) { Drag(cx, cy, cx, cy, button); }
    void Key(SDLKey sym, int mod = 0, Uint16 unicode = 0) {
        SDL_Event e = {};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym, e.key.keysym.mod = (SDLMod)mod, e.key.keysym.unicode = unicode;
        Push(e);
        e.type = SDL_KEYUP;
        Push(e);
        Frames();
    }
    void Type(const std::string& text) {
        for (char c : text) Key((SDLKey)c, 0, (Uint16)c);
    }
    // Answers the question on screen: the typed answer replaces the one offered.
    void Answer(const std::string& text) {
        for (size_t k = 0; k < 240; k++) Key(SDLK_BACKSPACE);
        Type(text);
        Key(SDLK_RETURN);
    }
    std::string SaveAs(const std::string& path) {
        Key(SDLK_s, KMOD_LCTRL | KMOD_LSHIFT);
        EXPECT_EQ(App.prompt, PromptSaveAs);
        Answer(path);
        return ReadFileBytes(path);
    }
    int Tile(int x, int y) const { return Editing.grid.tile[x][y]; }
};

TEST_F(EditorSession, PaintFillPasteUndoneToTheStartAndRedoneToTheEnd) {
    Start(nullptr);
    std::string first = SaveAs("first.map");
    ASSERT_FALSE(first.empty());
    Key(SDLK_2);  // water
    Key(SDLK_RIGHTBRACKET);
    Drag(20, 20, 30, 26);
    EXPECT_TRUE(TileWaterCorners(Tile(25, 23)));
    PickFromPalette(TileDirt);
    EXPECT_EQ(Editing.paint, PaintLandKind);
    Key(SDLK_f);
    Click(70, 70);  // the whole field, but for the water
    EXPECT_EQ(Tile(0, 99), TileDirt);
    Key(SDLK_3);    // a building
    Key(SDLK_r);
    Drag(40, 40, 45, 44);
    EXPECT_EQ(Tile(40, 40), TileWallNW);
    Key(SDLK_s);  // select it, copy it, paste it further east
    Drag(40, 40, 45, 44);
    Key(SDLK_c, KMOD_LCTRL);
    int px, py;
    CellPoint(60, 40, &px, &py);
    Move(px, py);
    Key(SDLK_v, KMOD_LCTRL);
    EXPECT_EQ(Tile(60, 40), TileWallNW);
    EXPECT_EQ(Tile(65, 44), TileWallSE);
    std::string last = SaveAs("last.map");
    EXPECT_NE(last, first);
    int steps = 0;
    while (EditorUndo()) steps++;
    EXPECT_EQ(steps, 4);  // a stroke, a fill, a building, a paste
    EXPECT_EQ(SaveAs("undone.map"), first);
    for (int k = 0; k < 3; k++) Key(SDLK_y, KMOD_LCTRL);
    Key(SDLK_z, KMOD_LCTRL | KMOD_LSHIFT);
    EXPECT_EQ(SaveAs("redone.map"), last);
}

TEST_F(EditorSession, HundredsOfStrokesAreUndoneOneByOne) {
    Start(nullptr);
    TileGrid start = Editing.grid;
    Key(SDLK_2);
    for (int k = 0; k < 300; k++) EditorPress(100.0f + 50 * (k % 90), 100.0f + 50 * (k / 90), false), EditorRelease(100.0f + 50 * (k % 90), 100.0f + 50 * (k / 90));
    int steps = 0;
    while (EditorUndo()) steps++;
    EXPECT_EQ(steps, 300);
    EXPECT_EQ(memcmp(&start, &Editing.grid, sizeof start), 0);
}

TEST_F(EditorSession, TheFloodFillShowsItsRegionBeforeItFills) {
    Start(nullptr);
    Key(SDLK_2);
    Drag(10, 0, 10, 99);  // a river cuts off the west
    Key(SDLK_1);
    Key(SDLK_f);
    int px, py;
    CellPoint(5, 50, &px, &py);
    Move(px, py);
    int shown = Editing.preview.count;
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 100 * 100);
    EXPECT_EQ(Tile(5, 50), TileGrass);  // nothing laid yet
}

TEST_F(EditorSession, ASelectionDraggedMovesItsCellsAsOneStep) {
    Start(nullptr);
    Key(SDLK_3);
    Drag(20, 20, 24, 23);
    Key(SDLK_s);
    Drag(20, 20, 24, 23);
    ASSERT_TRUE(Editing.selected);
    Drag(22, 21, 52, 61);  // picked up inside, put down 30 east and 40 south
    EXPECT_EQ(Tile(20, 20), TileGrass);
    EXPECT_EQ(Tile(50, 60), TileWallNW);
    EXPECT_EQ(Tile(54, 63), TileWallSE);
    EXPECT_EQ(Editing.selX0, 50);
    EXPECT_EQ(Editing.selY0, 60);
    EXPECT_TRUE(EditorUndo());
    EXPECT_EQ(Tile(20, 20), TileWallNW);
    EXPECT_EQ(Tile(50, 60), TileGrass);
}

TEST_F(EditorSession, SavedAndOpenedAgainTheMapIsTheSame) {
    Start(nullptr);
    Key(SDLK_3);
    Drag(30, 30, 36, 35);
    std::string saved = SaveAs("round.map");
    TileGrid grid = Editing.grid;
    Key(SDLK_n, KMOD_LCTRL);
    EXPECT_EQ(App.prompt, PromptNewMap);
    Key(SDLK_e);
    EXPECT_EQ(Tile(30, 30), TileGrass);
    Key(SDLK_o, KMOD_LCTRL);
    Answer("round.map");
    EXPECT_EQ(memcmp(&grid, &Editing.grid, sizeof grid), 0);
    EXPECT_EQ(App.path, "round.map");
    EXPECT_FALSE(HasUnsavedChanges());
    EXPECT_EQ(SaveAs("again.map"), saved);
}

TEST_F(EditorSession, NewMapsAreAnEmptyFieldTheShippedMapOrTheDesignersMapOfASeed) {
    Start(nullptr);
    EditedMap shipped;
    std::string why;
    ASSERT_TRUE(ReadEditedMap("Media/Game/map.dat", shipped, why)) << why;
    Key(SDLK_n, KMOD_LCTRL);
    Key(SDLK_m);
    EXPECT_EQ(memcmp(&shipped.grid, &Editing.grid, sizeof shipped.grid), 0);
    EXPECT_TRUE(App.path.empty());  // a copy: saving asks where
    EXPECT_TRUE(HasUnsavedChanges());
    Key(SDLK_n, KMOD_LCTRL);
    EXPECT_EQ(App.prompt, PromptUnsaved);
    Key(SDLK_d);  // drop the copy
    EXPECT_EQ(App.prompt, PromptNewMap);
    Key(SDLK_d);  // the designer's map
    EXPECT_EQ(App.prompt, PromptSeed);
    Answer("seven");
    EXPECT_NE(App.note.find("whole number"), std::string::npos) << App.note;
    EXPECT_EQ(App.prompt, PromptSeed);  // asked again
    Answer("7");
    EXPECT_NE(memcmp(&shipped.grid, &Editing.grid, sizeof shipped.grid), 0);
    EXPECT_FALSE(App.name.empty());
    Frames();
    EXPECT_TRUE(App.playable) << App.verdict;
}

TEST_F(EditorSession, BadFilesOpenAnEmptyFieldAndAreLeftAlone) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"text.map", "hello\n"},
        {"binary.map", std::string("\x00\x01\xff\xfe", 4) + std::string(20000, '\x7f')},
        {"empty.map", ""},
        {"huge.map", std::string(3 << 20, 'A')},
    };
    Start(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTextFile(c.name, c.bytes);
        Key(SDLK_3);
        Drag(10, 10, 15, 15);   // something on the map, which the next start replaces
        StartEditorOn(c.name);  // the editor started on the file, as the command line does
        for (int x = 0; x < 100; x += 9)
            for (int y = 0; y < 100; y += 9) EXPECT_EQ(Tile(x, y), TileGrass);
        EXPECT_NE(App.note.find(c.name), std::string::npos) << App.note;
        EXPECT_EQ(App.path, c.name);  // saving would write there, but only saving
        Frames(3);
        EXPECT_EQ(ReadFileBytes(c.name), c.bytes);
    }
}

TEST_F(EditorSession, AMapTheCheckerRefusesOpensWithItsDefectsMarked) {
    std::string rows;
    for (int y = 0; y < 100; y++) rows += std::string(100, y == 77 ? 'H' : 'A') + "\n";  // water along the start's row
    WriteTextFile("wet.map", rows.substr(0, 101 * 90));                                  // and ten rows short
    Start("wet.map");
    Frames();
    EXPECT_EQ(Tile(59, 77), TileWater);
    EXPECT_FALSE(App.playable);
    bool startMarked = false;
    for (const MarkedDefect& d : App.defects) startMarked |= d.x == 59 && d.y == 77;
    EXPECT_TRUE(startMarked);
    EXPECT_NE(App.note.find("from row 90"), std::string::npos) << App.note;
    EXPECT_NE(App.verdict.find("Cannot be played"), std::string::npos);
    Key(SDLK_t);  // the game plays only maps the checker accepts
    EXPECT_FALSE(App.testPlaying);
    EXPECT_NE(App.note.find("cannot test play"), std::string::npos) << App.note;
    Key(SDLK_1);
    Key(SDLK_r);
    Drag(50, 70, 70, 85);  // grass over the start's water
    Frames();
    EXPECT_TRUE(App.playable) << App.verdict;
    EXPECT_TRUE(App.defects.empty());
}

TEST_F(EditorSession, ClosingWithUnsavedChangesAsksFirst) {
    Start(nullptr);
    Key(SDLK_1);
    Click(50, 50, SDL_BUTTON_LEFT);
    Click(51, 50, SDL_BUTTON_RIGHT);
    Key(SDLK_3);
    Drag(50, 50, 53, 53);
    EXPECT_TRUE(HasUnsavedChanges());
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    Push(quit);
    Frames();
    EXPECT_FALSE(App.quit);
    EXPECT_EQ(App.prompt, PromptUnsaved);
    Key(SDLK_ESCAPE);
    EXPECT_FALSE(App.quit);
    EXPECT_EQ(App.prompt, NoPrompt);
    Key(SDLK_q, KMOD_LCTRL);
    Key(SDLK_s);  // save: the map has no file yet, so it asks for one, then quits
    EXPECT_EQ(App.prompt, PromptSaveAs);
    Answer("kept.map");
    EXPECT_TRUE(App.quit);
    EXPECT_FALSE(ReadFileBytes("kept.map").empty());
}

TEST_F(EditorSession, ChangesKeptInTheRecoveryFileAreOfferedBack) {
    Start("work.map");
    Key(SDLK_3);
    Drag(20, 20, 25, 25);
    TileGrid painted = Editing.grid;
    Frames(320);
    EXPECT_FALSE(ReadFileBytes("work.map.recovery").empty());
    EXPECT_TRUE(ReadFileBytes("work.map").empty());  // never written unless saved
    StartEditorOn("work.map");  // the next start on the file, the session having ended early
    EXPECT_EQ(App.prompt, PromptRecover);
    Key(SDLK_r);
    EXPECT_EQ(memcmp(&painted, &Editing.grid, sizeof painted), 0);
    EXPECT_TRUE(HasUnsavedChanges());
    Key(SDLK_s, KMOD_LCTRL);
    EXPECT_FALSE(ReadFileBytes("work.map").empty());
    EXPECT_TRUE(ReadFileBytes("work.map.recovery").empty());
}

// Runs test-play frames until the condition holds; false when it never does.
template <typename Condition>
bool PlayUntil(Condition condition) {
    for (int k = 0; k < 20000 && App.testPlaying; k++) {
        if (condition()) return true;
        TestPlayFrame();
    }
    return condition();
}

TEST_F(EditorSession, AMapSavedFromAnEmptyFieldPlaysInTheGameAndTheEditorComesBackAsItWas) {
    Start(nullptr);
    Key(SDLK_3);
    Drag(10, 10, 14, 13);
    Key(SDLK_2);
    Drag(80, 80, 85, 85);
    Key(SDLK_PLUS);
    Key(SDLK_RIGHT);
    std::string saved = SaveAs("field.map");
    std::string output;  // the bot plays it too, headless, from the file alone
    EXPECT_EQ(RunBuiltTool("quorb-autoplay", "--map field.map --frames 120 --no-draw", output), 0) << output;
    EXPECT_NE(output.find("1000 zombies"), std::string::npos) << output;
    EditorView view = View;
    TileGrid grid = Editing.grid;
    size_t steps = Editing.history.steps.size(), cursor = Editing.history.cursor;
    Key(SDLK_t);
    ASSERT_TRUE(App.testPlaying);
    ASSERT_TRUE(PlayUntil([] { return ScreenState == Playing; }));
    EditedMap file;
    std::string why;
    ASSERT_TRUE(ReadEditedMap("field.map", file, why)) << why;
    for (int x = 0; x < 100; x++)
        for (int y = 0; y < 100; y++) ASSERT_EQ(TileMap[x][y], file.grid.tile[x][y]) << x << "," << y;
    for (int k = 0; k < 60; k++) TestPlayFrame();
    ASSERT_EQ(ScreenState, Playing);
    ASSERT_NE(PlayerActor, nullptr);
    EXPECT_GT(RunTimeMs, 0);
    // Escape, then the overlay's Exit.
    SDL_Event e = {};
    e.type = SDL_KEYDOWN, e.key.keysym.sym = SDLK_ESCAPE;
    Push(e);
    TestPlayFrame();
    e.type = SDL_KEYUP;
    Push(e);
    ASSERT_TRUE(PlayUntil([] { return OverlayOpenness == 100; }));
    int wx, wy;
    PictureToWindow(FitLayout(App.windowW, App.windowH), 320, 165, &wx, &wy);
    SDL_WarpMouse((Uint16)wx, (Uint16)wy);
    for (int k = 0; k < 3; k++) TestPlayFrame();
    SDL_Event click = {};
    click.type = SDL_MOUSEBUTTONDOWN, click.button.button = SDL_BUTTON_LEFT, click.button.x = (Uint16)wx, click.button.y = (Uint16)wy;
    Push(click);
    ASSERT_TRUE(PlayUntil([] { return !App.testPlaying; }));
    click.type = SDL_MOUSEBUTTONUP;
    Push(click);
    Frames(3);
    EXPECT_FALSE(App.quit);
    EXPECT_EQ(memcmp(&grid, &Editing.grid, sizeof grid), 0);
    EXPECT_EQ(Editing.history.steps.size(), steps);
    EXPECT_EQ(Editing.history.cursor, cursor);
    EXPECT_EQ(View.cellPx, view.cellPx);
    EXPECT_EQ(View.worldX, view.worldX);
    EXPECT_EQ(View.worldY, view.worldY);
    EXPECT_FALSE(HasUnsavedChanges());
    EXPECT_EQ(ReadFileBytes("field.map"), saved);
    EXPECT_TRUE(ReadFileBytes("lastrun.qreplay").empty());  // the test game's files stay apart
    EXPECT_TRUE(EditorUndo());
}

TEST_F(EditorSession, AWonTestGameShowsItsTimeAndKeepsItsReplayBesideTheMap) {
    Start(nullptr);
    Key(SDLK_F2);
    Answer("Won field");
    SaveAs("won.map");
    SDL_Delay(300);  // the mapper looks at the map a while: none of it is the game's time
    Uint32 pressed = SDL_GetTicks();
    Key(SDLK_t);
    ASSERT_TRUE(PlayUntil([] { return ScreenState == Playing; }));
    for (int k = 0; k < 30; k++) TestPlayFrame();
    // The last zombie falls: every one of them taken off the map at once.
    for (int cx = 0; cx < 100; cx++)
        for (int cy = 0; cy < 100; cy++)
            for (int k = ActorBins.count[cx][cy] - 1; k >= 0; k--)
                if (ActorBins.actors[cx][cy][k]->type == Zombie) RemoveActor(cx, cy, k);
    ASSERT_TRUE(PlayUntil([] { return !App.testPlaying; }));
    Frames();
    EXPECT_GT(App.wonTimeMs, 0);
    EXPECT_LE((Uint32)App.wonTimeMs, SDL_GetTicks() - pressed);
    EXPECT_NE(App.verdict.find("Won in test play"), std::string::npos) << App.verdict;
    EXPECT_EQ(App.wonReplayPath, "won-win.qreplay");
    std::string replay = ReadFileBytes("won-win.qreplay");
    EXPECT_GT(replay.size(), 100u);
    EXPECT_TRUE(ReadFileBytes("besttime.dat").empty());  // the shipped map's record is untouched
    // The replay carries its map: the replay tool names it from nothing but the file. (Its
    // zombies were taken off by hand, so it would not verify.)
    std::string output;
    EXPECT_EQ(RunBuiltTool("quorb-replay", "info " + folder + "/won-win.qreplay", output), 0) << output;
    EXPECT_NE(output.find("Won field"), std::string::npos) << output;
}

}  // namespace
