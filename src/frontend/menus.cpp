/*
 * Each frame, one function per screen draws the screen and reacts to the mouse in the same pass,
 * keeping only slide positions and option flags between frames. The background is painted first
 * because the controls go on top of it, and a control is tested against the mouse just before it
 * is drawn. Choosing an entry only sets ScreenState or QuitRequested, so the current screen still
 * finishes its frame. The three secondary screens share one back button, so its slide carries over
 * from one to the next.
 */
#include "frontend/menus.h"

#include "frontend/game_fonts.h"
#include "shell/frame_loop.h"
#include "shell/input.h"
#include "shell/media.h"
#include "shell/preferences.h"
#include "shell/sound_hooks.h"

// At 0 the title is placed at x = -257, a menu button at -200 and the back button at 640; the
// slides then bring them into view.
double TitleSlide = 0, MenuButtonSlide[5] = {0, 0, 0, 0, 0}, BackButtonSlide = 0;
Uint8 CameraZoomEnabled = 1, ScreenOverlayEnabled = 1;

struct MenuButton {
    Sint16 top;
    int action;  // the screen it opens; -1 quits
};

// The index also selects the slide and the picture, so the order must match MenuButtonSurfaces.
// Tops 40 apart with a height of 32 leave gaps of 8, so one click hits at most one button.
static const MenuButton MenuButtons[5] = {
    {275, NewGame}, {315, Options}, {355, Instructions}, {395, Credits}, {435, -1},
};

static const int ButtonHeight = 32;
static const int ToggleLeft = 270, ToggleWidth = 101, ToggleHeight = 31;

struct TextLine {
    Sint16 y;
    const char* text;
};

static const TextLine InstructionLines[] = {
    {100, "The goal of the game is to defeat all 1000 of"},
    {120, "the attacking zombies in as little time as you can."},
    {150, "Use WASD to move."},
    {170, "Use the mouse to aim and shoot."},
    {200, "The bar at the bottom of the screen shows how"},
    {220, "much health you have left."},
};

static const TextLine CreditLines[] = {
    {100, "Design, programing and graphics"},
    {120, "by Tessamer."},
    {140, "www.example.com/quorb"},
    {170, "Nimbrel background music"},
    {190, "by Quorvel"},
    {210, "www.example.com/quorb/music"},
};

// Only reads the state and leaves it set, so the back button and the toggles can test the same
// press.
static bool TakeClick() { return MouseButtonState[1] == Pressed; }

static void DrawPicture(SDL_Surface* picture, int x, int y) {
    if (!picture) return;
    // SDL ignores the width and height here and writes the clipped rectangle back, hence a local
    // one.
    SDL_Rect at = {(Sint16)x, (Sint16)y, 0, 0};
    SDL_UpperBlit(picture, nullptr, ScreenSurface, &at);
}

static void DrawLines(const TextLine* lines, int count) {
    for (int i = 0; i < count; i++) DrawSmallText(lines[i].text, lines[i].y);
}

// A damped slide towards its resting place, a little further out while hovered.
static double SlideStep(double slide, bool hovered) { return slide * 0.9 + (hovered ? 20 : 17.5); }

static bool OnRows(int top, int height) { return MouseY >= top && MouseY < top + height; }

static void DoButtonAction(int action) {
    AnnounceSound(SoundClick);
    if (action < 0) {
        QuitRequested = 1;
    } else {
        ScreenState = action;
    }
}

void RunMainMenu() {
    bool click = TakeClick();
    DrawPicture(MenuBackgroundSurface, 0, 0);
    // Settles where 5% of the slide equals 12.85, at 257, which brings the title to x = 0.
    TitleSlide = TitleSlide * 0.95 + 12.85;
    DrawPicture(MenuTitleSurface, (int)TitleSlide - 257, 90);
    for (int k = 0; k < 5; k++) {
        double& slide = MenuButtonSlide[k];
        // No left bound: anything left of the button's current right end is on it.
        bool hovered = slide >= MouseX && OnRows(MenuButtons[k].top, ButtonHeight);
        if (hovered && click) DoButtonAction(MenuButtons[k].action);
        // Hovering was judged on the position last drawn. The slide settles at 17.5 / 0.1 = 175,
        // or at 200 while hovered; from 0 the first steps give 17.5 and 33.25.
        slide = SlideStep(slide, hovered);
        DrawPicture(MenuButtonSurfaces[k], (int)slide - 200, MenuButtons[k].top);
    }
}

void RunBackButton() {
    const int top = 435;
    // Mirrors the menu buttons: the slide grows leftwards from 640, so the button reacts from x =
    // 465 at rest and from 440 when fully out.
    bool hovered = MouseX >= 640 - (int)BackButtonSlide && OnRows(top, ButtonHeight);
    if (hovered && TakeClick()) {
        ScreenState = MainMenu;
        AnnounceSound(SoundClick);
    }
    BackButtonSlide = SlideStep(BackButtonSlide, hovered);
    DrawPicture(BackButtonSurface, 640 - (int)BackButtonSlide, top);
}

// The picture follows the flag as it was when the frame began, so it changes a frame after the click.
static void RunToggle(Uint8& flag, Sint16 top, bool click) {
    SDL_Surface* picture = flag ? ToggleOnSurface : ToggleOffSurface;
    bool hovered = MouseX >= ToggleLeft && MouseX < ToggleLeft + ToggleWidth && OnRows(top, ToggleHeight);
    if (hovered && click) {
        flag = flag ? 0 : 1;
        // Called after the flip, so the new value is already in the flag.
        KeepOptions();
        AnnounceSound(SoundClick);
    }
    DrawPicture(picture, ToggleLeft, top);
}

// The three secondary screens open the same way: background, then the way back.
static bool StartSecondaryScreen() {
    bool click = TakeClick();
    DrawPicture(MenuBackgroundSurface, 0, 0);
    RunBackButton();
    return click;
}

void RunOptionsScreen() {
    bool click = StartSecondaryScreen();
    DrawSmallText("Camera zoom", 100);
    RunToggle(CameraZoomEnabled, 120, click);
    DrawSmallText("Screen Overlay", 170);
    RunToggle(ScreenOverlayEnabled, 190, click);
}

void RunInstructionsScreen() {
    StartSecondaryScreen();
    DrawLines(InstructionLines, sizeof InstructionLines / sizeof InstructionLines[0]);
}

void RunCreditsScreen() {
    StartSecondaryScreen();
    DrawLines(CreditLines, sizeof CreditLines / sizeof CreditLines[0]);
}
