// Pictures pre-turned into 40 frames, and the person sheets actors and marks are drawn with.
#pragma once
#include <SDL.h>

struct RotationSheet {
    SDL_Surface* surface;  // side wide, 40 sides tall, cyan keyed; null until built
    SDL_Rect frames[40];   // frame k is the picture turned by k steps
};

extern RotationSheet PersonSheets[5];  // by number: 1 player, 2 zombie, 3 hit mark, 4 dead mark
extern float RotationStep;             // 2 pi / 40

// Turns the picture at path into a sheet of 40 frames; leaves the sheet as it was when it cannot.
void BuildRotationSheet(const char* path, RotationSheet& sheet);
// Builds the five person sheets from "Media/Game/persons/N.png".
void LoadPersonSheets();
// The frame (0..39) that shows a body facing the angle.
int FrameForAngle(float angle);
// Blits frame k of the sheet with its top-left corner at (at.x, at.y) onto the target, clipped,
// giving the pixels SDL's colour-keyed blit gives; at.w and at.h are left as they are.
void BlitSheetFrame(const RotationSheet& sheet, int k, SDL_Surface* target, SDL_Rect* at);
