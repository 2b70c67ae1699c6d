#include "shell/frame_loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <SDL_mixer.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <direct.h>
#include <io.h>
#include <windows.h>
#endif

#include "frontend/menus.h"
#include "frontend/run_timer.h"
#include "overlay/kit.h"
#include "overlay/pause_overlay.h"
#include "render/world_renderer.h"
#include "shell/device_hooks.h"
#include "shell/display_hooks.h"
#include "shell/input.h"
#include "shell/keyboard.h"
#include "shell/media.h"
#include "shell/records_hooks.h"
#include "shell/options.h"
#include "shell/preferences.h"
#include "shell/race_hooks.h"
#include "shell/random.h"
#include "shell/replay_hooks.h"
#include "sim/game_update.h"
#include "world/new_game.h"

SDL_Surface* ScreenSurface = nullptr;
Uint8 QuitRequested = 0;
int ScreenState = MainMenu;

static const Uint32 MinFrameMs = 16;

// Without an X display SDL 1.2 quietly falls back to a text-mode driver
// that floods the terminal; say what is needed instead. Windows has no X and always a display.
static bool HasDisplay() {
#ifdef _WIN32
    return true;
#else
    const char* display = getenv("DISPLAY");
    const char* driver = getenv("SDL_VIDEODRIVER");
    return (display && *display) || (driver && *driver);
#endif
}

// Started from a shortcut or another folder, the Windows game still finds its media: when the
// working folder has no Media, it works in its program's folder (and keeps its files there, as a
// portable game does). Linux installs start through a launcher that does the same.
void EnterGameFolder() {
#ifdef _WIN32
    if (_access("Media", 0) == 0) return;
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length >= sizeof path) return;
    char* slash = strrchr(path, '\\');
    if (!slash) return;
    *slash = 0;
    if (_chdir(path) != 0) fprintf(stderr, "quorb: cannot enter %s\n", path);
#endif
}

// The daily run's seed is the UTC date: everyone who starts it that day meets the same zombies.
void SeedForLaunch() {
    srand(Launch.daily ? DailySeed((long long)time(nullptr)) : (unsigned)time(nullptr));
}

bool StartUp(int bitsPerPixel) {
    SeedForLaunch();
    EnterGameFolder();
    if (!HasDisplay()) {
        fprintf(stderr, "quorb: no graphical display (DISPLAY is not set); "
                        "run it under X, or headless with: xvfb-run ./quorb\n");
        return false;
    }
    if (SDL_Init(SDL_INIT_EVERYTHING) < 0 && SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) < 0) {
        fprintf(stderr, "quorb: cannot start SDL: %s\n", SDL_GetError());
        return false;
    }
    SDL_ShowCursor(0);
    ApplyPlayerSettings();
    bool opened = DisplayHooks.open ? DisplayHooks.open(bitsPerPixel) : OpenPlainWindow(bitsPerPixel);
    if (!opened) {
        fprintf(stderr, "quorb: cannot open the window: %s\n", SDL_GetError());
        return false;
    }
    char driver[32] = "";
    ChooseKeyPlaces(SDL_VideoDriverName(driver, sizeof driver));
    SDL_WM_SetCaption("Quorb", nullptr);
    if (DeviceHooks.open) DeviceHooks.open();
    LoadMedia();
    InitOverlayKit();
    return true;
}

bool OpenPlainWindow(int bitsPerPixel) {
    ScreenSurface = SDL_SetVideoMode(640, 480, bitsPerPixel, SDL_DOUBLEBUF);
    return ScreenSurface != nullptr;
}

void PresentPicture() {
    if (DisplayHooks.present) {
        DisplayHooks.present();
    } else {
        SDL_Flip(ScreenSurface);
    }
}

void ShowPicture() {
    if (DisplayHooks.show) {
        DisplayHooks.show();
    } else {
        SDL_Flip(ScreenSurface);
    }
}

void RunScreen() {
    switch (ScreenState) {
    case MainMenu: RunMainMenu(); break;
    case NewGame:
        SetUpNewGame();
        ScreenState = Playing;
        break;
    case Playing:
        UpdateGame();
        DrawWorld();
        break;
    case Options: RunOptionsScreen(); break;
    case Instructions: RunInstructionsScreen(); break;
    case Credits: RunCreditsScreen(); break;
    default: break;
    }
    DrawRunTimer();
    if (ScreenOverlayEnabled) SDL_UpperBlit(ScreenBorderSurface, nullptr, ScreenSurface, nullptr);
}

static void DrainEvents() {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
        if (event.type == SDL_QUIT) QuitRequested = 1;
    }
}

void RunFrame() {
    Uint32 start = SDL_GetTicks();
    SDL_PumpEvents();
    SampleInput();
    if (ReplayHooks.afterSampleInput) ReplayHooks.afterSampleInput();
    if (KeyState[ActionGameKeys[ActionMute]] == Pressed) ToggleMusicMute();
    if (RaceHooks.frameInput) RaceHooks.frameInput();
    if (OverlayOpenness == 0) RunScreen();
    RunOverlay();
    PresentPicture();
    if (RecordsHooks.afterFrame) RecordsHooks.afterFrame();
    DrainEvents();
    Uint32 spent = SDL_GetTicks() - start;
    if (spent < MinFrameMs) SDL_Delay(MinFrameMs - spent);
}

// The audio thread must be gone before the process ends: otherwise it can still be mixing while
// the libraries are torn down (sdl12-compat then crashes in its audio callback).
void ShutDown() {
    Mix_HaltMusic();
    while (Mix_QuerySpec(nullptr, nullptr, nullptr) > 0) Mix_CloseAudio();
    SDL_Quit();
    ScreenSurface = nullptr;
}
