// Shared set-up of the benchmarks that run the game on the generated media.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "devices/joystick.h"
#include "display/display.h"
#include "replay/recorder.h"
#include "shell/frame_loop.h"
#include "sound/sound.h"
#include "world/actors.h"
#include "world/new_game.h"
#include "world/tile_map.h"

// Selects the dummy drivers and changes into the folder holding the generated media.
inline bool EnterMediaRoot() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string media = QUORB_MEDIA_DIR;
    struct stat info;
    if (stat((media + "/Game/map.dat").c_str(), &info) != 0) return false;
    std::string root = media.substr(0, media.rfind('/'));
    return chdir(root.c_str()) == 0;
}

// Starts the game headless on the generated media, once.
inline bool StartBenchGame() {
    static int started = -1;
    if (started < 0) {
        // Measured as the game runs: with its window, pads, recorder and sounds.
        InstallDisplay();
        InstallDevices();
        InstallRecorder();
        InstallSound();
        started = EnterMediaRoot() && StartUp(32);
    }
    return started;
}

inline int CountBenchZombies() {
    int zombies = 0;
    for (int r = 0; r < MapHeight; r++)
        for (int c = 0; c < MapWidth; c++)
            for (int k = 0; k < ActorBins.count[c][r]; k++) zombies += ActorBins.actors[c][r][k]->type == Zombie;
    return zombies;
}

// Moves every zombie into the side by side cells centred on the camera's cell, spread evenly
// (1000 zombies in 7 by 7 cells put 20 or 21 in each, near the cap of 25).
inline void GatherZombiesAroundCamera(int side) {
    static Actor* zombies[100 * 100 * 25];
    int n = 0;
    for (int r = 0; r < MapHeight; r++) {
        for (int c = 0; c < MapWidth; c++) {
            int kept = 0;
            for (int k = 0; k < ActorBins.count[c][r]; k++) {
                Actor* a = ActorBins.actors[c][r][k];
                if (a->type == Zombie) zombies[n++] = a;
                else ActorBins.actors[c][r][kept++] = a;
            }
            ActorBins.count[c][r] = kept;
        }
    }
    int tx = (int)(CameraX / 50) - side / 2, ty = (int)(CameraY / 50) - side / 2;
    int cells = side * side, perCell = (n + cells - 1) / cells;
    for (int i = 0; i < n; i++) {
        int cell = i % cells, slot = i / cells;
        int c = tx + cell % side, r = ty + cell / side;
        zombies[i]->x = 50.0f * c + 5 + (slot % 5) * 10;
        zombies[i]->y = 50.0f * r + 5 + (slot / 5) * 40.0f / (perCell / 5 + 1);
        zombies[i]->angle = 0.1f * i;
        ActorBins.actors[c][r][ActorBins.count[c][r]++] = zombies[i];
    }
}
