/*
 * Reads the command line, starts SDL, the game's media and the editor's window, and runs frames
 * until App.quit is set. RunEditor goes through StartEditor, RunEditorLoop and ShutDown in that
 * order; its exit status is 0 after the help or a normal end, 1 when starting fails and 2 for a
 * bad command line. App carries the window size, the quit flag and the test play flag between the
 * steps.
 */
#include "editor/editor_main.h"

#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/app.h"
#include "editor/draw.h"
#include "editor/input.h"
#include "editor/session.h"
#include "editor/test_play.h"
#include "replay/recorder.h"
#include "shell/frame_loop.h"
#include "shell/media.h"
#include "sound/sound.h"

const char EditorUsage[] =
    "Usage: quorb-editor [--size WxH] [FILE]\n"
    "Makes and changes Quorb maps with the game's own tiles: shores, walls and bridge ends\n"
    "are laid for you, and T plays the map in the game at once.\n"
    "Run it from the game's folder (the one holding Media). FILE is the map to edit; without\n"
    "one, or when FILE cannot be read, an empty field opens (FILE is only written on saving).\n"
    "\n"
    "  --size WxH   the window's size in pixels (1200x800 unless given; it can be resized)\n"
    "  --help       show this text\n"
    "\n";

static const int DefaultW = 1200, DefaultH = 800;
static const Uint32 FrameMs = 16;

static void PrintHelp() {
    fputs(EditorUsage, stdout);
    for (int k = 0; EditorHelpLines[k]; k++) printf("%s\n", EditorHelpLines[k]);
}

// "WxH" into w and h, each 640x480 at least; false when it is not that.
static bool ReadSize(const char* text, int* w, int* h) {
    char tail;
    // The extra %c catches trailing text: "1200x800" converts two fields and passes, "1200x800a"
    // converts three and is refused.
    return sscanf(text, "%dx%d%c", w, h, &tail) == 2 && *w >= 640 && *h >= 480 && *w <= 8192 && *h <= 8192;
}

int RunEditor(int argc, char** argv) {
    const char* path = nullptr;
    int w = DefaultW, h = DefaultH;
    for (int k = 1; k < argc; k++) {
        if (strcmp(argv[k], "--help") == 0 || strcmp(argv[k], "-h") == 0) {
            PrintHelp();
            return 0;
        }
        if (strcmp(argv[k], "--size") == 0 && k + 1 < argc && ReadSize(argv[k + 1], &w, &h)) {
            k++;
        } else if (argv[k][0] == '-' || path) {
            // A --size with a missing or bad value lands here too, because it starts with a dash.
            fprintf(stderr, "quorb-editor: unknown option or a second file: '%s' (see quorb-editor --help)\n", argv[k]);
            return 2;
        } else {
            path = argv[k];
        }
    }
    if (!StartEditor(path, w, h)) {
        ShutDown();
        return 1;
    }
    RunEditorLoop();
    ShutDown();
    return 0;
}

bool StartEditor(const char* path, int w, int h) {
    // Stored first, as StartUp is not handed the size.
    App.windowW = w, App.windowH = h;
    InstallEditorDisplay();
    InstallRecorder();
    InstallSound();
    if (!StartUp(0)) return false;
    SDL_ShowCursor(1);
    SDL_EnableUNICODE(1);
    SDL_EnableKeyRepeat(SDL_DEFAULT_REPEAT_DELAY, SDL_DEFAULT_REPEAT_INTERVAL);
    if (BackgroundMusic) Mix_PauseMusic();
    App.gridShown = true;
    StartEditorOn(path);
    UpdateCaption();
    return true;
}

void RunEditorLoop() {
    while (!App.quit) {
        Uint32 start = SDL_GetTicks();
        if (App.testPlaying) {
            TestPlayFrame();  // the game paces its own frames
            continue;
        }
        EditorFrame();
        // Unsigned subtraction stays right when the tick counter wraps. A frame that took 5 ms
        // waits 11 more; one of 16 or longer does not wait.
        Uint32 spent = SDL_GetTicks() - start;
        if (spent < FrameMs) SDL_Delay(FrameMs - spent);
    }
}
