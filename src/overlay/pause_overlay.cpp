#include "overlay/pause_overlay.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "overlay/kit.h"
#include "overlay/kit_draw.h"
#include "shell/frame_loop.h"
#include "shell/frame_timing.h"
#include "shell/input.h"

// Windows' C library writes text mode unless told otherwise: every LF byte would gain a CR.
#ifndef O_BINARY
#define O_BINARY 0
#endif

float OverlayOpenness = 0;
Uint8 OverlayRequested = 0;
std::tm OverlayClock = {};
Uint8 OverlayClockKnown = 0;

static const char* const WeekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
static const char* const MonthNames[12] = {"January", "February", "March",     "April",
                                           "May",     "June",     "July",      "August",
                                           "September", "October", "November", "December"};
static const char* const DayOrdinals[31] = {
    "1st",  "2nd",  "3rd",  "4th",  "5th",  "6th",  "7th",  "8th",  "9th",  "10th", "11th",
    "12th", "13th", "14th", "15th", "16th", "17th", "18th", "19th", "20th", "21st", "22nd",
    "23rd", "24th", "25th", "26th", "27th", "28th", "29th", "30th", "31st"};

static const char* const AddressLine = "www.quorb.example";
static const char* const ClockUnknownLine = "Date and time unavailable";

// The entry of a name table, or an empty name for an index outside it.
static const char* TableEntry(const char* const* table, int count, int index) {
    return index >= 0 && index < count ? table[index] : "";
}

std::string FormatDateLine(const std::tm& t) {
    char line[96];
    snprintf(line, sizeof(line), "%s%s%s%s%s%s%lld", TableEntry(WeekdayNames, 7, t.tm_wday), " ",
             TableEntry(MonthNames, 12, t.tm_mon), " ", TableEntry(DayOrdinals, 31, t.tm_mday - 1), " ",
             (long long)t.tm_year + 1900);
    return line;
}

std::string FormatClockLine(const std::tm& t) {
    int hour = t.tm_hour > 12 ? t.tm_hour - 12 : t.tm_hour == 0 ? 12 : t.tm_hour;
    char line[64];
    snprintf(line, sizeof(line), "%d:%02d:%02d %s", hour, t.tm_min, t.tm_sec, t.tm_hour >= 12 ? "PM" : "AM");
    return line;
}

// The local time of a moment; false when it has none.
static bool LocalTime(time_t moment, std::tm* local) {
#ifdef _WIN32
    return localtime_s(local, &moment) == 0;
#else
    return localtime_r(&moment, local) != nullptr;
#endif
}

void ReadOverlayClock() {
    time_t now = time(nullptr);
    OverlayClockKnown = now != (time_t)-1 && LocalTime(now, &OverlayClock);
}

void RunOverlay() {
    MeasureFrameTime();
    AnimateOverlay();
    if (OverlayOpenness != 0) {
        ReadOverlayClock();
        RunOverlayButtons();
        DrawOverlayPanel();
    }
    DrawKitCursor();
}

static void FreezeScreen() {
    SDL_UpperBlit(ScreenSurface, nullptr, GameSnapshot, nullptr);
    MakeBlurredBackdrop();
}

// The backdrop, with the frozen screen fading out over it while the overlay moves.
static void DrawBackdrop(float o) {
    if (o == 0) return;
    SDL_UpperBlit(BlurredBackdrop, nullptr, ScreenSurface, nullptr);
    if (o == 100 || !GameSnapshot) return;
    SDL_SetAlpha(GameSnapshot, SDL_SRCALPHA, (Uint8)(int)((100 - (double)o) * 255 * (double)0.01f));
    SDL_UpperBlit(GameSnapshot, nullptr, ScreenSurface, nullptr);
    SDL_SetAlpha(GameSnapshot, SDL_SRCALPHA, 255);
}

// Eases towards the end; the half step lets both directions land on it exactly.
static float NextOpenness(float o) {
    if (OverlayRequested) {
        float next = (float)((14.0 * o + 100) / 15 + 0.5);
        return next > 100 ? 100 : next;
    }
    float next = (float)(14.0 * o / 15 - 0.5);
    return next < 0 ? 0 : next;
}

void AnimateOverlay() {
    float o = OverlayOpenness;
    if (KeyState[SDLK_ESCAPE] == Pressed) {
        if (OverlayRequested) {
            OverlayRequested = 0;
        } else {
            OverlayRequested = 1;
            // Reopening while still closing keeps the picture frozen earlier.
            if (o == 0) FreezeScreen();
        }
    }
    DrawBackdrop(o);
    OverlayOpenness = NextOpenness(o);
}

void RunOverlayButtons() {
    double o = OverlayOpenness;
    int y0 = (int)((100 - o) / 100 * 595 + o / 100 * 115);
    if (KitButton(y0, "Resume game")) OverlayRequested = 0;
    if (KitButton(y0 + 50, "Exit")) QuitRequested = 1;
    if (KitButton(y0 + 100, "Save BMP screenshot")) SaveScreenshot();
}

static void BlitBar(int y) {
    SDL_Rect at = {0, (Sint16)y, 0, 0};
    SDL_UpperBlit(KitBarPicture, nullptr, ScreenSurface, &at);
}

void DrawOverlayPanel() {
    double o = OverlayOpenness;
    int a = (int)((100 - o) / 100 * 61);
    BlitBar(-70 - a);
    if (OverlayClockKnown) {
        DrawKitText(620, 18 - a, FormatDateLine(OverlayClock).c_str(), AlignRight);
        DrawKitText(620, 38 - a, FormatClockLine(OverlayClock).c_str(), AlignRight);
    } else {
        DrawKitText(620, 18 - a, ClockUnknownLine, AlignRight);
    }
    BlitBar(419 + a);
    DrawKitText(20, 442 + a, AddressLine, AlignLeft);
}

// Writes the snapshot into a file just created for it; a failure leaves no empty file behind.
static void WriteSnapshot(int fd, const char* name) {
    FILE* file = fdopen(fd, "wb");
    if (!file) close(fd);
    SDL_RWops* out = file ? SDL_RWFromFP(file, 1) : nullptr;
    if (out) {
        SDL_SaveBMP_RW(GameSnapshot, out, 1);
        return;
    }
    if (file) fclose(file);
    unlink(name);
}

void SaveScreenshot() {
    if (!GameSnapshot) return;
    for (int n = 1; n < INT_MAX; n++) {
        char name[32];
        snprintf(name, sizeof(name), "screenshot%d.bmp", n);
        // An exclusive create never touches an existing file, readable or not.
        int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0666);
        if (fd >= 0) {
            WriteSnapshot(fd, name);
            return;
        }
        if (errno != EEXIST) return;
    }
}
