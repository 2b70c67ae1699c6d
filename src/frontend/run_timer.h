// The run time, the best-time record in "besttime.dat" and their display.
#pragma once
#include <string>

extern int RunTimeMs;   // milliseconds of the current (or last) run
extern int BestTimeMs;  // the best winning time, 0 for none

// Reads the stored best time.
void LoadBestTime();
// Keeps RunTimeMs as the best time when it beats the record.
void SaveBestTime();
// Updates the frame time scale and draws the best and current times.
void DrawRunTimer();
// hh:mm:ss:mmm for a time in milliseconds.
std::string FormatRunTime(int ms);
