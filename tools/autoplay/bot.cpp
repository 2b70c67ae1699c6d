#include "bot.h"

#include <cmath>

#include "shell/input.h"
#include "sim/collision.h"
#include "world/actors.h"
#include "world/new_game.h"
#include "world/tile_map.h"

// How far the bot looks for zombies around the player, in world pixels.
static const float CrowdRadius = 220.0f;
static const float AimRange = 600.0f;

struct BotView {
    float nearestX, nearestY, nearestDistance;
    float pushX, pushY;  // away from the zombies close by, heavier the closer they are
    int nearby;
};

static void LookAround(const Actor& player, BotView& view) {
    view = {0, 0, 1e9f, 0, 0, 0};
    int cx = (int)(player.x / 50), cy = (int)(player.y / 50);
    int reach = (int)(AimRange / 50) + 1;
    for (int y = cy - reach; y <= cy + reach; y++) {
        if (y < 0 || y >= MapHeight) continue;
        for (int x = cx - reach; x <= cx + reach; x++) {
            if (x < 0 || x >= MapWidth) continue;
            for (int k = 0; k < ActorBins.count[x][y]; k++) {
                const Actor* a = ActorBins.actors[x][y][k];
                if (a->isPlayer || a->health <= 0) continue;
                float dx = a->x - player.x, dy = a->y - player.y;
                float d = std::sqrt(dx * dx + dy * dy);
                if (d < view.nearestDistance) {
                    view.nearestDistance = d;
                    view.nearestX = a->x;
                    view.nearestY = a->y;
                }
                if (d < CrowdRadius && d > 0.001f) {
                    float weight = (CrowdRadius - d) / (CrowdRadius * d);
                    view.pushX -= dx * weight;
                    view.pushY -= dy * weight;
                    view.nearby++;
                }
            }
        }
    }
}

// Scores a walking direction: open room ahead and away from the crowd.
static float ScoreDirection(const Actor& player, const BotView& view, float dirX, float dirY) {
    float score = dirX * view.pushX + dirY * view.pushY;
    for (float step = 20; step <= 80; step += 20) {
        if (IsTerrainBlocked(player.x + dirX * step, player.y + dirY * step, 14)) {
            score -= (100 - step) * 0.05f;
            break;
        }
    }
    // Corners and edges trap a kiting player; lean towards the middle of the map.
    float midX = MapWidth * 25.0f - player.x, midY = MapHeight * 25.0f - player.y;
    float mid = std::sqrt(midX * midX + midY * midY) + 1;
    score += (dirX * midX + dirY * midY) / mid * (mid > 1500 ? 0.6f : 0.1f);
    return score;
}

static void SetKey(int sym, bool down) { KeyState[sym] = down ? Held : Up; }

static void ChooseMove(const Actor& player, const BotView& view) {
    static const int Steps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    int best = -1;
    float bestScore = 0;
    bool threatened = view.nearby > 0 && view.nearestDistance < CrowdRadius;
    for (int i = 0; threatened && i < 8; i++) {
        float len = (Steps[i][0] && Steps[i][1]) ? 0.70710677f : 1.0f;
        float score = ScoreDirection(player, view, Steps[i][0] * len, Steps[i][1] * len);
        if (best < 0 || score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    // With nobody close, walk towards the nearest zombie to meet the next wave.
    bool approach = !threatened && view.nearestDistance < 1e8f && view.nearestDistance > 350;
    int mx = best >= 0 ? Steps[best][0] : 0, my = best >= 0 ? Steps[best][1] : 0;
    if (approach) {
        mx = view.nearestX > player.x + 10 ? 1 : (view.nearestX < player.x - 10 ? -1 : 0);
        my = view.nearestY > player.y + 10 ? 1 : (view.nearestY < player.y - 10 ? -1 : 0);
    }
    SetKey(SDLK_d, mx > 0);
    SetKey(SDLK_a, mx < 0);
    SetKey(SDLK_s, my > 0);
    SetKey(SDLK_w, my < 0);
}

static void AimAndFire(const BotView& view) {
    bool target = view.nearestDistance < AimRange;
    if (target) {
        // The aim point is the camera point plus the pointer's offset from the window centre, zoomed.
        int px = 320 + (int)std::lround((view.nearestX - CameraX) / CameraZoom);
        int py = 240 + (int)std::lround((view.nearestY - CameraY) / CameraZoom);
        MouseX = px < 0 ? 0 : (px > 639 ? 639 : px);
        MouseY = py < 0 ? 0 : (py > 479 ? 479 : py);
    }
    MouseButtonState[1] = target ? Held : Up;
}

void BotStep() {
    if (!PlayerActor) return;
    BotView view;
    LookAround(*PlayerActor, view);
    ChooseMove(*PlayerActor, view);
    AimAndFire(view);
}
