#include "frontend/menus.h"

double TitleSlide = 0, MenuButtonSlide[5] = {0, 0, 0, 0, 0}, BackButtonSlide = 0;
Uint8 CameraZoomEnabled = 1, ScreenOverlayEnabled = 1;

void RunMainMenu() {}
void RunOptionsScreen() {}
void RunInstructionsScreen() {}
void RunCreditsScreen() {}
void RunBackButton() {}
