#include "render/rotation_sheets.h"

RotationSheet PersonSheets[5];
float RotationStep = 0.15707964f;

void BuildRotationSheet(const char*, RotationSheet&) {}
void LoadPersonSheets() {}
int FrameForAngle(float) { return 0; }
