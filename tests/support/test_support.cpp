/*
 * Supplies what the tests build on: headless SDL start-up, a throwaway working folder, fixture
 * files, synthetic input events and the running of built programs. The helpers share state of the
 * whole process, namely the current folder, TempDirPath and ScreenSurface, so relative paths
 * resolve against the folder entered last. Fixture writers create their parent folders before they
 * write. ScreenRgb and MakeScreenLikeSurface read ScreenSurface, so the screen must be open before
 * either is called. No helper asserts anything itself: callers have to check the false, empty
 * string or -1 that tells of a failure.
 */
#include "test_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#else
#include <ftw.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "png_file.h"
#include "replay/playback.h"
#include "shell/frame_loop.h"
#include "shell/pixels.h"

// A test that leaves SDL running lets go of it at exit, before the libraries are unloaded: on
// sdl12-compat, a thread of SDL 2's could otherwise call into the unloaded layer and crash the
// test after it passed.
static void QuitSdlAtExit() {
    // A static local is initialised once, so SDL_Quit is registered a single time however many
    // tests open the screen.
    static bool registered = atexit(SDL_Quit) == 0;
    (void)registered;
}

void OpenTestScreen() {
    // SDL picks its drivers from the environment while it starts, so both variables must be set
    // before SDL_Init. The last argument, 1, replaces a value the caller's shell may already have
    // set.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER);
    QuitSdlAtExit();
    // SDL owns the surface SDL_SetVideoMode returns, so tests must not free it.
    ScreenSurface = SDL_SetVideoMode(640, 480, 32, 0);
}

bool StartTestGame() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Registered before StartUp, so the exit handler is in place even when start-up fails halfway.
    QuitSdlAtExit();
    return StartUp(32);
}

std::vector<std::string> FolderNames() {
    std::vector<std::string> names;
    // A folder that cannot be opened gives the same empty list as an empty folder.
    if (DIR* dir = opendir(".")) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    // readdir promises no order; sorting lets a test compare the result with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

#ifdef _WIN32
static char TempDirPath[MAX_PATH + 32];

static void RemoveTempDir() {
    std::error_code ignored;
    // Windows does not remove a folder that is some process's current one, so the program steps
    // out of it first.
    if (chdir(std::filesystem::temp_directory_path(ignored).string().c_str()) == 0) {
        std::filesystem::remove_all(TempDirPath, ignored);
    }
}

// Windows has no mkdtemp: a unique name from _mktemp_s, then the folder.
static bool MakeTempDir() {
    char base[MAX_PATH];
    DWORD length = GetTempPathA(sizeof base, base);
    // When the buffer is too small, GetTempPathA returns the size it needs and not a length
    // written, hence the upper check.
    if (length == 0 || length >= sizeof base) return false;
    // No separator stands before the name because GetTempPathA's result already ends in a
    // backslash. _mktemp_s then replaces the X characters in place.
    snprintf(TempDirPath, sizeof(TempDirPath), "%squorb-test-XXXXXX", base);
    return _mktemp_s(TempDirPath, strlen(TempDirPath) + 1) == 0 && _mkdir(TempDirPath) == 0;
}
#else
static char TempDirPath[64];

// Called by nftw for each entry. The walk goes on while this returns 0 and ends at the first entry
// that remove cannot delete.
static int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    chmod(path, 0700);  // tests make read-only folders and unreadable files
    return remove(path);
}

static void RemoveTempDir() {
    // FTW_DEPTH visits a folder's contents before the folder, which remove needs to find empty.
    // FTW_PHYS keeps the walk from following links, so the "Media" link of EnterTempDirWithMedia
    // is removed as a link and the files behind it are not visited.
    if (chdir("/tmp") == 0) nftw(TempDirPath, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

static bool MakeTempDir() {
    snprintf(TempDirPath, sizeof(TempDirPath), "/tmp/quorb-test-XXXXXX");
    // mkdtemp writes the unique name over the X characters, so TempDirPath must be a writable
    // array, and it then holds the real path for the cleanup.
    return mkdtemp(TempDirPath) != nullptr;
}
#endif

std::string EnterTempDir() {
    // On either failure the current folder is still the one the caller was in.
    if (!MakeTempDir()) return std::string();
    if (chdir(TempDirPath) != 0) return std::string();
    static bool cleanupRegistered = false;
    // Registered for the first folder only: atexit would otherwise run the cleanup once per call.
    // RemoveTempDir reads TempDirPath when it runs, not here.
    if (!cleanupRegistered) atexit(RemoveTempDir);
    cleanupRegistered = true;
    return TempDirPath;
}

std::string GeneratedMediaRoot() {
    std::string media = QUORB_MEDIA_DIR;
    struct stat info;
    // The map file stands for the whole set: if it is absent, the media count as not generated.
    if (stat((media + "/Game/map.dat").c_str(), &info) != 0) return std::string();
    // Drops the last path component, as the game's paths begin with "Media/" themselves:
    // "/b/gen/Media" becomes "/b/gen".
    return media.substr(0, media.rfind('/'));
}

bool EnterGeneratedMediaRoot() {
    std::string root = GeneratedMediaRoot();
    return !root.empty() && chdir(root.c_str()) == 0;
}

bool EnterTempDirWithMedia() {
    std::string root = GeneratedMediaRoot();
    if (root.empty()) return false;
    EnterTempDir();
#ifdef _WIN32
    // Windows lets only administrators make symbolic links: a copy of the media serves.
    std::error_code error;
    std::filesystem::copy(root + "/Media", "Media", std::filesystem::copy_options::recursive, error);
    return !error;
#else
    // The link leads to the one generated set, so a test that writes below "Media" here would
    // change it for the others.
    return symlink((root + "/Media").c_str(), "Media") == 0;
#endif
}

void MakeParentDirs(const std::string& path) {
    // Starts at 1 so that the leading slash of an absolute path is not taken for a folder.
    // "Media/Game/map.dat" makes "Media" and then "Media/Game"; the last component is never
    // created. The results of mkdir are ignored because a folder that already exists is an
    // ordinary case.
    for (size_t i = 1; i < path.size(); i++) {
        if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
    }
}

void WriteTextFile(const std::string& path, const std::string& text) {
    MakeParentDirs(path);
    // Binary mode keeps "\n" as one byte on Windows too, so the file holds exactly the given text.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

SDL_Surface* MakeRgbaSurface(int w, int h) {
    // The caller owns the surface and frees it with SDL_FreeSurface.
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000);
}

void SetRgba(SDL_Surface* s, int x, int y, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    PutPixel(s, x, y, SDL_MapRGBA(s->format, r, g, b, a));
}

void FillRgba(SDL_Surface* s, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    SDL_Rect box = {(Sint16)x, (Sint16)y, (Uint16)w, (Uint16)h};
    // SDL_FillRect clips the box to the surface and stores the colour without blending, so an
    // alpha of 128 lands in the pixels as 128.
    SDL_FillRect(s, &box, SDL_MapRGBA(s->format, r, g, b, a));
}

bool SavePng(const std::string& path, SDL_Surface* s) {
    MakeParentDirs(path);
    return WritePngSurface(path.c_str(), s);
}

void PushKey(Uint8 type, int sym) {
    SDL_Event event = {};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    // Symbols beyond SDLKey's own values are stored as the number they are, as SDL would.
    Uint32 raw = (Uint32)sym;
    // Copying the bytes avoids a cast to the SDLKey enum, which C++ leaves undefined for numbers
    // outside the enum's range.
    memcpy(&event.key.keysym.sym, &raw, sizeof raw);
    SDL_PushEvent(&event);
}

void PushMouseButton(Uint8 type, int button) {
    SDL_Event event = {};
    event.type = type;
    event.button.type = type;
    event.button.button = (Uint8)button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
}

void PushJoyAxis(int device, int axis, int value) {
    SDL_Event event = {};
    event.type = SDL_JOYAXISMOTION;
    event.jaxis.which = (Uint8)device;
    event.jaxis.axis = (Uint8)axis;
    // The event holds 16 bits, so values must lie between -32768 and 32767; 32768 would arrive as
    // -32768.
    event.jaxis.value = (Sint16)value;
    SDL_PushEvent(&event);
}

void PushJoyButton(int device, int button, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.which = (Uint8)device;
    event.jbutton.button = (Uint8)button;
    event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
}

void PushJoyHat(int device, int hat, int value) {
    SDL_Event event = {};
    event.type = SDL_JOYHATMOTION;
    event.jhat.which = (Uint8)device;
    event.jhat.hat = (Uint8)hat;
    // The value is a mask of SDL_HAT_ bits, so a diagonal is two of them joined with |.
    event.jhat.value = (Uint8)value;
    SDL_PushEvent(&event);
}

void PushQuit() {
    SDL_Event event = {};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

void ScreenRgb(int x, int y, Uint8* r, Uint8* g, Uint8* b) {
    SDL_GetRGB(GetPixel(ScreenSurface, x, y), ScreenSurface->format, r, g, b);
}

bool SaveTestFont(const std::string& path, int cellPitch, const int* widths) {
    // The sheet is one cell wide and 95 cells high, with glyph i's box starting at column 1 and
    // row i * cellPitch + 1. The pitch must be at least 12, or the dot at box row 10 leaves its
    // own cell.
    SDL_Surface* sheet = MakeRgbaSurface(cellPitch, 95 * cellPitch);
    for (int i = 0; i < 95; i++) {
        int top = i * cellPitch + 1;
        SetRgba(sheet, 1, top + 10, 0, 255, 0, 255);
        int width = widths ? widths[i] : -1;
        // With pitch 20 and width 5 the marker fills sheet columns 7 to 19, which is from box
        // column 6 on. A negative width, or one of 18 or more, draws no marker.
        if (width >= 0 && width < cellPitch - 2) FillRgba(sheet, width + 2, top, cellPitch - width - 2, 1, 255, 0, 0, 255);
    }
    bool saved = SavePng(path, sheet);
    SDL_FreeSurface(sheet);
    return saved;
}

// The path of the running test program.
static std::string SelfPath() {
    char self[4096];
#ifdef _WIN32
    DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    // A path that does not fit is cut and reported with the full buffer size, so that length
    // counts as a failure.
    if (length == 0 || length >= sizeof self) return std::string();
    std::string path(self, length);
    // BuildDir looks for forward slashes only.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
#else
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return std::string();
    // readlink adds no terminating zero, so the length has to be passed on.
    return std::string(self, (size_t)length);
#endif
}

std::string BuildDir() {
    std::string testDir = SelfPath();
    if (testDir.empty()) return std::string();
    // Two components come off in turn: "/b/tests/some_test" gives "/b/tests" and then "/b".
    std::string buildDir = testDir.substr(0, testDir.rfind('/'));
    return buildDir.substr(0, buildDir.rfind('/'));
}

int RunCommand(const std::string& command, std::string& output) {
#ifdef _WIN32
    // Windows' command interpreter quotes with double quotes only, and cmd /c drops the first
    // and the last quote of its line: one more pair keeps the command's own.
    std::string line = command;
    // Commands are written with single quotes for both platforms, so they must not use one as an
    // apostrophe.
    std::replace(line.begin(), line.end(), '\'', '"');
    FILE* pipe = popen(("\"" + line + " 2>&1\"").c_str(), "r");
#else
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
#endif
    if (!pipe) return -1;
    output.clear();
    char chunk[512];
    // Reads until the program closes its output, before pclose waits for it: a child blocked on a
    // full pipe would never end.
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
    int status = pclose(pipe);
#ifdef _WIN32
    return status;  // Windows' pclose gives the exit status itself
#else
    // A program ended by a signal also gives -1, while a command the shell cannot find gives the
    // shell's own 127.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

int RunBuiltTool(const char* tool, const std::string& args, std::string& output) {
    std::string buildDir = BuildDir();
    if (buildDir.empty()) return -1;
#ifdef _WIN32
    return RunCommand("'" + buildDir + "/" + tool + ".exe' " + args, output);
#else
    // Only the program's path is quoted here; callers quote their own arguments.
    return RunCommand("'" + buildDir + "/" + tool + "' " + args, output);
#endif
}

SDL_Surface* MakeScreenLikeSurface(int w, int h) {
    const SDL_PixelFormat* f = ScreenSurface->format;
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string VerifyReplayFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    ReplayFile file;
    char line[256];
    if (!LoadReplayFile(path.c_str(), &bytes, &file, line, sizeof line)) return line;
    // The verdict goes into the same buffer as a loading error, so callers tell the two apart by
    // the text alone.
    VerifyReplay(file, line, sizeof line);
    return line;
}
