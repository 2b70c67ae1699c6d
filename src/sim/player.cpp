/*
 * Runs the player's part of a frame, called by UpdateGame after the zombies have summed
 * ContactDamage and before the actors are binned again. Health changes first, then the body moves
 * and turns, the camera follows it, and the aim is worked out last from the new camera. The result
 * tells UpdateGame whether to fire.
 */
#include "sim/player.h"

#include <cmath>

#include "frontend/menus.h"
#include "render/rotation_sheets.h"
#include "shell/frame_timing.h"
#include "shell/input.h"
#include "shell/sound_hooks.h"
#include "shell/trig.h"
#include "sim/collision.h"
#include "sim/game_update.h"
#include "world/actors.h"
#include "world/new_game.h"

float AimX = 0, AimY = 0;

static const float HealRate = 0.1f;
static const float FullHealthSnap = 99.75f;
static const float MaxDamagePerFrame = 0.5f;
static const float Thrust = 0.25f;
static const float Drag = 0.1f;
static const float BodyRadius = 12.0f;
static const float HalfPi = 1.5707964f;
static const float Easing = 0.05f;
static const float LowHealth = 35.0f;  // below it the heart is heard

static bool IsDown(int key, int otherKey) {
    return KeyState[key] != Up || KeyState[otherKey] != Up;
}

// Heals when untouched; otherwise takes at most half a point and leaves a mark where it stands.
static void ApplyContactDamage(Actor& player, float s) {
    if (ContactDamage == 0) {
        player.health += HealRate * s;
        if (player.health > FullHealthSnap) player.health = 100.0f;
        return;
    }
    float damage = ContactDamage < MaxDamagePerFrame ? ContactDamage : MaxDamagePerFrame;
    player.health -= damage;
    // UpdateGame ends the game on health exactly equal to 0, so an overshoot below it must not
    // remain.
    if (player.health < 0) player.health = 0;
    StampMark(PersonSheets[3], player.angle, player.x, player.y);
    AnnounceSoundAt(SoundHurt, player.x, player.y);
}

// Thrust from the keys with drag; the velocity kept is what the body really moved.
static void Move(Actor& player, float s) {
    float mx = (float)((int)IsDown(SDLK_RIGHT, SDLK_d) - (int)IsDown(SDLK_LEFT, SDLK_a));
    float my = (float)((int)IsDown(SDLK_UP, SDLK_w) - (int)IsDown(SDLK_DOWN, SDLK_s));
    // Swapping the arguments and taking off a quarter turn makes up point to negative y: right (1,
    // 0) gives 0, up (0, 1) gives -HalfPi. With no key down the heading means nothing, as strength
    // is 0.
    float heading = Atan2F(mx, my) - HalfPi;
    float strength = std::sqrt(mx * mx + my * my);
    // Two keys at once would give 1.41 and make diagonals faster.
    if (strength > 1) strength = 1;
    float x0 = player.x;
    float y0 = player.y;
    player.vx = (player.vx - Drag * player.vx * s) + CosF(heading) * strength * Thrust * s;
    player.vy = (player.vy - Drag * player.vy * s) + SinF(heading) * strength * Thrust * s;
    player.x += player.vx * s;
    player.y += player.vy * s;
    PushOutOfTerrain(player.x, player.y, BodyRadius);
    // A wall thus takes away the speed it blocked. UpdateGame keeps s at 0.2 or more, so the
    // division holds.
    player.vx = (player.x - x0) / s;
    player.vy = (player.y - y0) / s;
}

// The camera leads three tenths of the way towards the aim; the view closes in as health drops.
static void FollowWithCamera(const Actor& player, float s) {
    CameraX += (0.7f * player.x + 0.3f * AimX - CameraX) * Easing * s;
    CameraY += (0.7f * player.y + 0.3f * AimY - CameraY) * Easing * s;
    // Full health gives 1, health 50 gives 0.7 and none gives 0.4.
    float zoomTarget = player.health * 0.01f * 0.6f + 0.4f;
    CameraZoom += (zoomTarget - CameraZoom) * Easing * s;
    ViewAngle = 0;
    if (!CameraZoomEnabled) CameraZoom = 1;
}

bool UpdatePlayer() {
    Actor& player = *PlayerActor;
    float s = FrameTimeScale;
    ApplyContactDamage(player, s);
    if (player.health > 0 && player.health < LowHealth) AnnounceSoundAt(SoundHeartbeat, player.x, player.y);
    Move(player, s);
    // The aim here is still the one the previous call left.
    player.angle = Atan2F(AimY - player.y, AimX - player.x);
    FollowWithCamera(player, s);
    AimX = CameraX + CameraZoom * (float)(MouseX - 320);
    AimY = CameraY + CameraZoom * (float)(MouseY - 240);
    return MouseButtonState[SDL_BUTTON_LEFT] != Up;
}
