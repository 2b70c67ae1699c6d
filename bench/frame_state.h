// Game frames that can be played again and again from one saved state, and the set-up of the
// worst frame (every zombie crowded round the player), shared by the frame benchmarks.
#pragma once
#include <vector>

#include "bench_game.h"
#include "render/world_renderer.h"
#include "shell/frame_loop.h"
#include "shell/frame_timing.h"
#include "shell/input.h"
#include "sim/game_update.h"
#include "sim/player.h"
#include "world/actors.h"
#include "world/new_game.h"
#include "world/tile_map.h"

inline void StartNewGame() {
    srand(1);
    SetUpNewGame();
    ScreenState = Playing;
    FrameTimeMs = 16;
    UpdateFrameTimeScale();
}

// Everything a frame changes but the terrain, the ground canvas and the run time, so that the
// same frame can be played again and again: the actors, their filing in the bins, the camera,
// the aim, the input and the random numbers.
struct FrameState {
    std::vector<Actor*> actors;
    std::vector<Actor> values;
    std::vector<int> cells;  // per filed actor: its cell as column * 100 + row, in walking order
    float cameraX, cameraY, cameraZoom, aimX, aimY, frameTimeScale;
    int mouseX, mouseY, fireButton;
};

inline void SaveFrameState(FrameState& s) {
    s.actors.clear();
    s.values.clear();
    s.cells.clear();
    for (int r = 0; r < MapHeight; r++) {
        for (int c = 0; c < MapWidth; c++) {
            for (int k = 0; k < ActorBins.count[c][r]; k++) {
                s.actors.push_back(ActorBins.actors[c][r][k]);
                s.values.push_back(*ActorBins.actors[c][r][k]);
                s.cells.push_back(c * 100 + r);
            }
        }
    }
    s.cameraX = CameraX, s.cameraY = CameraY, s.cameraZoom = CameraZoom;
    s.aimX = AimX, s.aimY = AimY, s.frameTimeScale = FrameTimeScale;
    s.mouseX = MouseX, s.mouseY = MouseY, s.fireButton = MouseButtonState[SDL_BUTTON_LEFT];
}

// A frame that kills no zombie leaves every actor alive, so the saved records are still there.
inline void RestoreFrameState(const FrameState& s) {
    for (int c = 0; c < MapWidth; c++) {
        for (int r = 0; r < MapHeight; r++) ActorBins.count[c][r] = 0;
    }
    for (size_t i = 0; i < s.actors.size(); i++) {
        *s.actors[i] = s.values[i];
        int c = s.cells[i] / 100, r = s.cells[i] % 100;
        ActorBins.actors[c][r][ActorBins.count[c][r]++] = s.actors[i];
    }
    CameraX = s.cameraX, CameraY = s.cameraY, CameraZoom = s.cameraZoom;
    AimX = s.aimX, AimY = s.aimY, FrameTimeScale = s.frameTimeScale;
    MouseX = s.mouseX, MouseY = s.mouseY, MouseButtonState[SDL_BUTTON_LEFT] = s.fireButton;
    ScreenState = Playing;
    srand(1);
}

// The measured frame, on its own so that a profiler can single it out.
__attribute__((noinline)) inline void PlayMeasuredFrame() {
    UpdateGame();
    DrawWorld();
}

// Moves every zombie into the cells nearest the player's, 20 to a cell (the cap is 25), spread
// over each cell's span with a fixed sequence of offsets.
inline void CrowdAroundPlayer() {
    std::vector<Actor*> zombies;
    for (int r = 0; r < MapHeight; r++) {
        for (int c = 0; c < MapWidth; c++) {
            int kept = 0;
            for (int k = 0; k < ActorBins.count[c][r]; k++) {
                Actor* a = ActorBins.actors[c][r][k];
                if (a->type == Zombie) zombies.push_back(a);
                else ActorBins.actors[c][r][kept++] = a;
            }
            ActorBins.count[c][r] = kept;
        }
    }
    int pc = (int)((PlayerActor->x + 25) / 50), pr = (int)((PlayerActor->y + 25) / 50);
    Uint32 seed = 12345;
    size_t placed = 0;
    for (int ring = 0; placed < zombies.size(); ring++) {
        for (int r = pr - ring; r <= pr + ring; r++) {
            for (int c = pc - ring; c <= pc + ring; c++) {
                bool onRing = r == pr - ring || r == pr + ring || c == pc - ring || c == pc + ring;
                for (int k = 0; onRing && k < 20 && placed < zombies.size(); k++) {
                    Actor* a = zombies[placed++];
                    seed = seed * 1664525u + 1013904223u;
                    a->x = 50.0f * c - 24 + (seed >> 8) % 48;
                    seed = seed * 1664525u + 1013904223u;
                    a->y = 50.0f * r - 24 + (seed >> 8) % 48;
                    ActorBins.actors[c][r][ActorBins.count[c][r]++] = a;
                }
            }
        }
    }
}

// The worst frame: all 1000 zombies crowded round the player, every one in the drawn window,
// the view zoomed to 0.7 and presented, and a shot fired into the crowd. Needs the started game.
inline void SetUpWorstFrame(FrameState& saved) {
    StartNewGame();
    CrowdAroundPlayer();
    CameraX = PlayerActor->x;
    CameraY = PlayerActor->y;
    CameraZoom = 0.7f;
    AimX = PlayerActor->x + 200;
    AimY = PlayerActor->y;
    MouseX = 320 + 100;
    MouseY = 240;
    MouseButtonState[SDL_BUTTON_LEFT] = Held;
    PlayerActor->cooldown = -1;
    SaveFrameState(saved);
}
