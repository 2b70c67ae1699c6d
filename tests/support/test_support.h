// Shared set-up for the headless tests: the video mode, temporary folders, fixture files, events.
#pragma once
#include <SDL.h>
#include <string>
#include <vector>

// Starts SDL with the dummy drivers and opens the 640x480 screen at 32 bits per pixel.
void OpenTestScreen();
// Runs the game's own start-up (at 32 bits per pixel) with the current folder as the game folder.
bool StartTestGame();
// Makes a fresh empty folder and changes into it; returns its path.
std::string EnterTempDir();
// The names in the current folder, sorted.
std::vector<std::string> FolderNames();
// The folder holding the generated media ("" when they have not been generated).
std::string GeneratedMediaRoot();
// Changes into the folder holding the generated "Media"; false when there is none.
bool EnterGeneratedMediaRoot();
// Makes a fresh empty folder with the generated media in it and changes into it, so that what a
// test writes lands beside them; false when there are none.
bool EnterTempDirWithMedia();
// Creates the parent folders of a path.
void MakeParentDirs(const std::string& path);
// Writes text to a file, creating its folders.
void WriteTextFile(const std::string& path, const std::string& text);
// A 32-bit RGBA software surface, all pixels 0.
SDL_Surface* MakeRgbaSurface(int w, int h);
// Sets one pixel of a 32-bit surface from its colour channels.
void SetRgba(SDL_Surface* s, int x, int y, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
// Fills a rectangle of a 32-bit surface.
void FillRgba(SDL_Surface* s, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
// Writes a surface as PNG, creating its folders; false on failure.
bool SavePng(const std::string& path, SDL_Surface* s);
// Queues a key event (SDL_KEYDOWN or SDL_KEYUP) for the given key symbol.
void PushKey(Uint8 type, int sym);
// Queues a mouse-button event (SDL_MOUSEBUTTONDOWN or SDL_MOUSEBUTTONUP).
void PushMouseButton(Uint8 type, int button);
// Queues a joystick's axis motion, button (down or up) or hat motion, as SDL would send them.
void PushJoyAxis(int device, int axis, int value);
void PushJoyButton(int device, int button, bool down);
void PushJoyHat(int device, int hat, int value);
// Queues a quit event.
void PushQuit();
// The colour channels of the screen pixel at (x, y).
void ScreenRgb(int x, int y, Uint8* r, Uint8* g, Uint8* b);
// Writes a 95-cell font sheet of the given cell pitch: every glyph carries one green dot at (0, 10)
// of its box; widths[i] from 0 to pitch - 2 adds the red top-row marker trimming glyph i to it.
bool SaveTestFont(const std::string& path, int cellPitch, const int* widths = nullptr);
// The build folder (the one above the test programs' folder); "" when it cannot be found.
std::string BuildDir();
// Runs a shell command line, its output and errors together into output; returns its exit
// status, -1 when it could not be run.
int RunCommand(const std::string& command, std::string& output);
// Runs a program of the build folder (beside the game) with arguments, its output and errors
// together into output; returns its exit status, -1 when it could not be run.
int RunBuiltTool(const char* tool, const std::string& args, std::string& output);
// A software surface in the screen's pixel format (as the game's work surfaces), all pixels 0.
SDL_Surface* MakeScreenLikeSurface(int w, int h);
// The whole content of a file, "" when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Reads and verifies a replay file: the verifier's one-line verdict, or why it cannot be read.
std::string VerifyReplayFile(const std::string& path);
