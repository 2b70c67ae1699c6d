#include "frontend/run_timer.h"

#include "shell/frame_timing.h"

int RunTimeMs = 0;
int BestTimeMs = 0;

void LoadBestTime() {}
void SaveBestTime() {}
void DrawRunTimer() { UpdateFrameTimeScale(); }
std::string FormatRunTime(int) { return std::string(); }
