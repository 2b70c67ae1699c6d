#include "overlay/kit_draw.h"

SDL_Surface* KitFont = nullptr;
SDL_Surface* BlurredBackdrop = nullptr;

int KitGlyphIndex(char) { return 0; }
void DrawKitText(int, int, const char*, TextAlign) {}
void MakeBlurredBackdrop() {}
