#include "shell/media.h"

SDL_Surface* ScreenBorderSurface = nullptr;
SDL_Surface* GroundTilesSurface = nullptr;
SDL_Surface* ViewCanvas = nullptr;
SDL_Surface* GroundCanvas = nullptr;

void LoadMedia() {}
