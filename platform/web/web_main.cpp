// The game's entry in the page: the page script starts it once its files are in place, then
// calls one frame whenever a frame is due (a page cannot run its own endless loop).
#include <emscripten.h>

#include <cstdlib>

#include "devices/joystick.h"
#include "display/display.h"
#include "overlay/pause_overlay.h"
#include "race/race.h"
#include "replay/recorder.h"
#include "shell/frame_loop.h"
#include "shell/options.h"
#include "shell/preferences.h"
#include "sound/sound.h"
#include "web_figures.h"

extern "C" {

// Starts SDL, opens the 640x480 screen and loads everything, as the desktop main does.
EMSCRIPTEN_KEEPALIVE int QuorbStart() {
    // The game only starts with a display or a named driver; the page's is the canvas.
    setenv("SDL_VIDEODRIVER", "web", 1);
    InstallDisplay();
    InstallDevices();
    InstallRecorder();
    InstallSound();
    InstallRace();
    InstallLiveFigures();
    return StartUp(0) ? 1 : 0;
}

// The page's "Daily run": from the main menu, the generator seeded as `quorb --daily` seeds it at
// start (the UTC date) and a new game begun; 0, with nothing changed, anywhere else.
EMSCRIPTEN_KEEPALIVE int QuorbDailyRun() {
    if (ScreenState != MainMenu || OverlayOpenness != 0) return 0;
    Launch.daily = true;
    SeedForLaunch();
    ScreenState = NewGame;
    return 1;
}

// Runs one whole frame; 0 once the player has quit (the main menu's Quit, the overlay's Exit),
// with the music stopped and SDL shut down as at the end of the desktop game.
EMSCRIPTEN_KEEPALIVE int QuorbFrame() {
    RunFrame();
    if (!QuitRequested) return 1;
    // A game left through the overlay's Exit keeps its replay, as on the desktop.
    ReplayProgramEnds();
    ShutDown();
    return 0;
}

// The page's speaker button: the same switch as M (the music and the sounds), kept with the settings.
EMSCRIPTEN_KEEPALIVE void QuorbToggleMusic() { ToggleMusicMute(); }

// Whether the sound is off now, for the button to show.
EMSCRIPTEN_KEEPALIVE int QuorbMusicMuted() { return MusicMuted ? 1 : 0; }
}
