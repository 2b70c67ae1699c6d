#include "frontend/game_fonts.h"

GameFont NormalFont, SmallFont;

void LoadGameFonts() {}
void DrawNormalText(Sint16, Sint16, const char*) {}
void DrawSmallText(const char*, Sint16) {}
