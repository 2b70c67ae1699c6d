#include "sim/game_update.h"

#include "frontend/run_timer.h"
#include "render/ground_canvas.h"
#include "shell/frame_loop.h"
#include "shell/frame_timing.h"
#include "shell/media.h"
#include "shell/race_hooks.h"
#include "shell/sound_hooks.h"
#include "sim/player.h"
#include "sim/weapon.h"
#include "sim/zombies.h"
#include "world/actors.h"
#include "world/new_game.h"
#include "world/tile_map.h"

float ContactDamage = 0;

static const float MinStepScale = 0.2f;
static const float MaxStepScale = 2.5f;

// A frame that took too long is simulated as 2.5 time units, a very short one as 0.2.
static void LimitFrameTimeScale() {
    if (FrameTimeScale < MinStepScale) FrameTimeScale = MinStepScale;
    else if (FrameTimeScale > MaxStepScale) FrameTimeScale = MaxStepScale;
}

// Victory needs only to know whether any zombie is left: any cell's actors will do, and the
// counts are read in the order they lie in memory.
static bool AnyZombieLeft() {
    int columns = MapWidth < 100 ? MapWidth : 100, rows = MapHeight < 100 ? MapHeight : 100;
    for (int cx = 0; cx < columns; cx++) {
        for (int cy = 0; cy < rows; cy++) {
            for (int k = 0; k < ActorBins.count[cx][cy]; k++) {
                if (ActorBins.actors[cx][cy][k]->type == Zombie) return true;
            }
        }
    }
    return false;
}

void UpdateGame() {
    if (!PlayerActor) {  // a game whose player could not be created cannot be played
        ScreenState = MainMenu;
        return;
    }
    LimitFrameTimeScale();
    RunTimeMs += FrameTimeMs;
    ContactDamage = 0;
    UpdateZombies();
    bool fire = UpdatePlayer();
    RebinActors();
    FireWeapon(fire);
    if (!AnyZombieLeft()) {
        SaveBestTime();
        ScreenState = MainMenu;
        AnnounceSound(SoundWon);
    }
    if (PlayerActor->health == 0) {
        ScreenState = MainMenu;
        AnnounceSound(SoundLost);
    }
    if (RaceHooks.gameUpdated) RaceHooks.gameUpdated();
}

void StampMark(const RotationSheet& sheet, float angle, float x, float y) {
    int k = FrameForAngle(angle);
    SDL_Rect source = sheet.frames[k];
    SDL_Rect place;
    place.x = (Sint16)((int)x - source.w / 2 - CanvasOriginX);
    place.y = (Sint16)((int)y - source.h / 2 - CanvasOriginY);
    place.w = 0;
    place.h = 0;
    BlitSheetFrame(sheet, k, GroundCanvas, &place);
}
