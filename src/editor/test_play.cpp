// Test play: the map played in the game itself, in the editor's window, from a new game at the
// start; the editor's own state is never touched by the game, so it comes back as it was.
#include <SDL_mixer.h>

#include "display/display.h"
#include "editor/app.h"
#include "editor/editing.h"
#include "editor/map_access.h"
#include "editor/session.h"
#include "editor/test_play.h"
#include "frontend/run_timer.h"
#include "shell/media.h"
#include "shell/display_hooks.h"
#include "shell/frame_loop.h"
#include "shell/frame_timing.h"
#include "world/new_game.h"

static PictureLayout GameLayout;

// The game's picture enlarged into the editor's window while a test game runs.
static void PresentGame() {
    EnlargePicture(ScreenSurface, App.window);
    SDL_Flip(App.window);
}

static void ReadGamePointer(int* x, int* y) {
    int wx, wy;
    SDL_GetMouseState(&wx, &wy);
    WindowToPicture(GameLayout, wx, wy, x, y);
}

// The game's screen: an off-screen 640x480 picture in the window's format.
static bool OpenGameScreen(int) {
    if (!App.window && !OpenEditorWindow(App.windowW, App.windowH)) return false;
    SDL_PixelFormat* f = App.window->format;
    ScreenSurface = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, 0);
    return ScreenSurface != nullptr;
}

void InstallEditorDisplay() {
    DisplayHooks.open = OpenGameScreen;
    DisplayHooks.present = PresentGame;
    DisplayHooks.show = PresentGame;
    DisplayHooks.readPointer = ReadGamePointer;
}

std::string WinReplayPathFor(const std::string& path) {
    std::string base = path.empty() ? std::string("unnamed.map") : path;
    size_t dot = base.find_last_of('.'), slash = base.find_last_of('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
    return base + "-win.qreplay";
}

void StartTestPlay() {
    if (App.testPlaying || Editing.pressed) return;
    std::string why;
    EditedMap map;
    map.grid = Editing.grid;
    map.name = App.name, map.author = App.author, map.description = App.description;
    if (!PlayMapInGame(map, why)) {
        NoteForMapper(why);
        return;
    }
    GameLayout = FitLayout(App.windowW, App.windowH);
    PrepareEnlargement(GameLayout);
    SDL_FillRect(App.window, nullptr, 0);
    QuitRequested = 0;
    // The game's clock starts now: the time the mapper spent editing is no frame of the game.
    PreviousFrameTicks = SDL_GetTicks();
    ScreenState = NewGame;
    App.testPlaying = true;
    SDL_ShowCursor(0);
    if (BackgroundMusic) Mix_ResumeMusic();
}

// A won game's time shown in the status line, and its replay (with its map) beside the map.
static void KeepWin() {
    App.wonTimeMs = RunTimeMs;
    App.wonReplayPath = WinReplayPathFor(App.path);
    if (KeepPlayedReplay(App.wonReplayPath)) NoteForMapper("won; the replay is kept in " + App.wonReplayPath);
    else NoteForMapper("won, but the replay could not be written to " + App.wonReplayPath);
}

// Back to the editor: the pointer, the music paused, the shipped map played again.
static void EndTestPlay(bool won, bool left) {
    if (won) KeepWin();
    else NoteForMapper(left ? "test game left" : "test game lost");
    StopPlayingMap();
    App.testPlaying = false;
    QuitRequested = 0;
    ScreenState = MainMenu;
    SDL_ShowCursor(1);
    if (BackgroundMusic) Mix_PauseMusic();
    SDL_FillRect(App.window, nullptr, 0);
    App.checkedRevision--;  // the status line is written again, with the win
}

void TestPlayFrame() {
    if (!App.testPlaying) return;
    RunFrame();
    if (QuitRequested) EndTestPlay(false, true);
    else if (ScreenState == MainMenu) EndTestPlay(PlayerActor && PlayerActor->health > 0, false);
}
