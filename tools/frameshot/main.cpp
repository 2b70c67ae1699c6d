// quorb-frameshot: runs the game's own start-up and frame loop headless, with the mouse held at one
// place, and saves the screen after a number of frames. The browser build's page is compared with it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "png_file.h"
#include "devices/joystick.h"
#include "display/display.h"
#include "replay/recorder.h"
#include "shell/frame_loop.h"

static void Usage() {
    printf("usage: quorb-frameshot [options]   (run from the folder holding Media/)\n"
           "  --frames N     frames to run before saving (default 300)\n"
           "  --mouse X Y    where the mouse stays, in game pixels (default 0 0)\n"
           "  --escape-at F  hold Escape down from frame F for three frames (opens the pause overlay)\n"
           "  --png FILE     save the screen as PNG\n"
           "  --rgba FILE    save the screen as raw bytes: 640x480 pixels of red, green, blue, alpha\n");
}

// Queues a key event as the keyboard would send it.
static void PushKey(Uint8 type, SDLKey sym) {
    SDL_Event event = {};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    SDL_PushEvent(&event);
}

// The screen's pixels turned into bytes in red, green, blue, alpha order, alpha 255.
static bool WriteRawRgba(const char* path, SDL_Surface* screen) {
    FILE* file = fopen(path, "wb");
    if (!file) return false;
    SDL_LockSurface(screen);
    bool ok = true;
    for (int y = 0; y < screen->h && ok; y++) {
        const Uint32* row = (const Uint32*)((const Uint8*)screen->pixels + y * screen->pitch);
        for (int x = 0; x < screen->w && ok; x++) {
            Uint8 rgba[4] = {0, 0, 0, 255};
            SDL_GetRGB(row[x], screen->format, &rgba[0], &rgba[1], &rgba[2]);
            ok = fwrite(rgba, 1, 4, file) == 4;
        }
    }
    SDL_UnlockSurface(screen);
    return fclose(file) == 0 && ok;
}

int main(int argc, char** argv) {
    long frames = 300, escapeAt = -1;
    int mouseX = 0, mouseY = 0;
    const char* pngPath = nullptr;
    const char* rgbaPath = nullptr;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!strcmp(arg, "--frames") && value) {
            frames = atol(value), i++;
        } else if (!strcmp(arg, "--mouse") && value && i + 2 < argc) {
            mouseX = atoi(value), mouseY = atoi(argv[i + 2]), i += 2;
        } else if (!strcmp(arg, "--escape-at") && value) {
            escapeAt = atol(value), i++;
        } else if (!strcmp(arg, "--png") && value) {
            pngPath = value, i++;
        } else if (!strcmp(arg, "--rgba") && value) {
            rgbaPath = value, i++;
        } else {
            Usage();
            return strcmp(arg, "--help") ? 2 : 0;
        }
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The page's pictures are compared with these: the same edges as the game.
    InstallDisplay();
    InstallDevices();
    InstallRecorder();
    if (!StartUp(32)) return 1;
    SDL_WarpMouse((Uint16)mouseX, (Uint16)mouseY);
    for (long frame = 0; frame < frames && !QuitRequested; frame++) {
        if (frame == escapeAt) PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
        if (frame == escapeAt + 3) PushKey(SDL_KEYUP, SDLK_ESCAPE);
        RunFrame();
    }
    if (pngPath && !WritePngSurface(pngPath, ScreenSurface)) {
        fprintf(stderr, "quorb-frameshot: cannot write %s\n", pngPath);
        return 1;
    }
    if (rgbaPath && !WriteRawRgba(rgbaPath, ScreenSurface)) {
        fprintf(stderr, "quorb-frameshot: cannot write %s\n", rgbaPath);
        return 1;
    }
    return 0;
}
