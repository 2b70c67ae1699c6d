#include "overlay/kit.h"

SDL_Surface* GameSnapshot = nullptr;
SDL_Surface* KitBarPicture = nullptr;
Uint8 PointerPrimed = 0;

void InitOverlayKit() {}
void DrawKitCursor() {}
bool KitButton(int, const char*) { return false; }
void DrawKitButtonFrame(int, int, Uint8) {}
