/*
 * Checks how gamepad readings become the key, mouse button and pointer state that the game reads.
 * Two table tests call the stick arithmetic directly; the others put a reading into a numbered
 * slot, call SampleInput once per simulated frame and look at KeyState, MouseButtonState, MouseX
 * and MouseY. A reading stays in its slot until replaced or cleared, so several samples in a row
 * mean a control kept down. The screen state and the pause overlay decide which controls count, so
 * the mode is set before sampling.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "devices/gamepad.h"
#include "overlay/pause_overlay.h"
#include "shell/frame_loop.h"
#include "shell/input.h"
#include "test_support.h"
#include "world/actors.h"
#include "world/new_game.h"

// Axes come in the order left x, left y, right x, right y. The left trigger is fixed at 0.
static PadReading Pad(float lx, float ly, float rx = 0, float ry = 0, unsigned buttons = 0, float rt = 0) {
    PadReading r = {{lx, ly, rx, ry}, 0, rt, buttons};
    return r;
}

static PadReading Neutral() { return Pad(0, 0); }

static unsigned Bit(int button) { return 1u << button; }

// Angles run clockwise on the screen because y grows downwards: 90 degrees gives (0, length),
// which is down.
static PadReading AtAngle(float degrees, float length) {
    float a = degrees * (float)M_PI / 180.0f;
    return Pad(std::cos(a) * length, std::sin(a) * length);
}

// Directions count from 0 at right in clockwise steps of 45 degrees, with -1 for none. The first
// border lies at 22.5 degrees, and the previous direction keeps its hold a little past it: 25
// degrees gives 1 from rest but stays 0 after 0, while at 35 even a previous 0 gives way.
TEST(GamepadMath, StickDirectionHasADeadZoneAndHoldsItsDirectionNearABorder) {
    struct Case {
        float degrees, length;
        int previous, expected;
    } cases[] = {
        {0, 0, -1, -1},
        {0, 0.24f, -1, -1},   // inside the dead zone
        {0, 0.26f, -1, 0},    // just out
        {0, 0.22f, 0, 0},     // once out, it stays out a little further in
        {0, 0.19f, 0, -1},
        {90, 1, -1, 2},       // down
        {180, 1, -1, 4},      // left
        {270, 1, -1, 6},      // up
        {45, 0.3f, -1, 1},    // down-right
        {25, 1, -1, 1},       // nearer the diagonal
        {25, 1, 0, 0},        // but right holds on
        {35, 1, 0, 1},        // until well past the border
        {20, 1, 1, 1},        // and the diagonal holds on the other side
        {14, 1, 1, 0},
        {350, 1, -1, 0},      // round the wrap
        {332, 1, 0, 0},
        {332, 1, 7, 7},
        {300, 1, 0, 7},
    };
    for (const Case& c : cases) {
        PadReading r = AtAngle(c.degrees, c.length);
        EXPECT_EQ(StickDirection(r.axes[0], r.axes[1], c.previous), c.expected)
            << c.degrees << " degrees, length " << c.length << ", previously " << c.previous;
    }
}

// Both curves run from the dead zone's edge at 0.25 to a full push at 1. A push of 0.625 is half
// way, (0.625 - 0.25) / 0.75 = 0.5, and gives the middle of the aim range but a quarter of the top
// speed, as squaring the half would.
TEST(GamepadMath, AimDistanceAndPointerSpeedGrowWithThePush) {
    struct Case {
        float length, aim, speed;
    } cases[] = {
        {0, 0, 0},
        {0.24f, 0, 0},
        {0.25f, PadAimNear, 0},
        {0.625f, (PadAimNear + PadAimFar) / 2, PadPointerTopSpeed / 4},
        {1, PadAimFar, PadPointerTopSpeed},
        {1.4f, PadAimFar, PadPointerTopSpeed},  // a square stick's corner pushes no further
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(AimDistance(c.length), c.aim, 1e-3) << c.length;
        EXPECT_NEAR(PointerSpeed(c.length), c.speed, 1e-4) << c.length;
    }
    // Full push crosses the picture's width in about a second of frames.
    EXPECT_NEAR(640 / PointerSpeed(1), 60, 6);
}

class GamepadTest : public ::testing::Test {
protected:
    Actor player = {};

    void SetUp() override {
        OpenTestScreen();
        ResetPads();
        // Sampling right after the warp makes 0, 0 the mouse position already seen, so it can't
        // pass for a mouse move later.
        SDL_WarpMouse(0, 0);
        SampleInput();
        player.type = Player;
        player.x = 1000;
        player.y = 1000;
        CameraX = 1000;
        CameraY = 1000;
        CameraZoom = 1;
        ScreenState = MainMenu;
    }

    // PlayerActor points at the fixture's own player, so a test moves the centre of the aim by
    // changing player. Both overlay values must be 0, as an open overlay brings back the menu
    // controls even while ScreenState is Playing.
    void PlayMode() {
        PlayerActor = &player;
        ScreenState = Playing;
        OverlayOpenness = 0;
        OverlayRequested = 0;
    }

    void MenuMode() { ScreenState = MainMenu; }

    // The entries a pad can hold, by name, for messages and comparisons.
    static std::set<std::string> HeldNow() {
        // Pressed and Held both count as held here; a test that cares which one it is looks at the
        // entry itself.
        std::set<std::string> held;
        struct {
            const char* name;
            int* entry;
        } entries[] = {
            {"w", &KeyState[SDLK_w]},      {"a", &KeyState[SDLK_a]},
            {"s", &KeyState[SDLK_s]},      {"d", &KeyState[SDLK_d]},
            {"esc", &KeyState[SDLK_ESCAPE]}, {"click", &MouseButtonState[SDL_BUTTON_LEFT]},
        };
        for (const auto& e : entries) {
            if (*e.entry != Up) held.insert(e.name);
        }
        return held;
    }

    static int* Entry(const std::string& name) {
        if (name == "esc") return &KeyState[SDLK_ESCAPE];
        if (name == "click") return &MouseButtonState[SDL_BUTTON_LEFT];
        // SDL gives letter keys the code of their lower-case ASCII character, so the name's first
        // letter is the index.
        return &KeyState[(int)name[0]];
    }
};

// A bound control must go through the states of a real key: Pressed on the first sample, Held on
// later ones, Up once let go. Comparing with a set of one also catches a control that sets a
// second entry.
TEST_F(GamepadTest, ButtonsHoldTheirKeyOrMouseButtonAsADeviceWould) {
    struct Case {
        const char* name;
        bool playing;
        PadReading reading;
        const char* entry;  // null: nothing at all
    } cases[] = {
        {"menu A clicks", false, Pad(0, 0, 0, 0, Bit(PadA)), "click"},
        {"menu Start is Escape", false, Pad(0, 0, 0, 0, Bit(PadStart)), "esc"},
        {"game Start is Escape", true, Pad(0, 0, 0, 0, Bit(PadStart)), "esc"},
        {"game trigger fires", true, Pad(0, 0, 0, 0, 0, 0.8f), "click"},
        {"game shoulder fires", true, Pad(0, 0, 0, 0, Bit(PadRightShoulder)), "click"},
        {"game trigger button fires", true, Pad(0, 0, 0, 0, Bit(PadRightTriggerButton)), "click"},
        {"game d-pad up", true, Pad(0, 0, 0, 0, Bit(PadUp)), "w"},
        {"game d-pad down", true, Pad(0, 0, 0, 0, Bit(PadDown)), "s"},
        {"game d-pad left", true, Pad(0, 0, 0, 0, Bit(PadLeft)), "a"},
        {"game d-pad right", true, Pad(0, 0, 0, 0, Bit(PadRight)), "d"},
        {"menu trigger does not click", false, Pad(0, 0, 0, 0, 0, 1), nullptr},
        {"game A does nothing", true, Pad(0, 0, 0, 0, Bit(PadA)), nullptr},
        {"left shoulder does nothing", true, Pad(0, 0, 0, 0, Bit(PadLeftShoulder)), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.playing ? PlayMode() : MenuMode();
        SetPadReading(0, c.reading);
        SampleInput();
        if (!c.entry) {
            EXPECT_TRUE(HeldNow().empty());
            continue;
        }
        EXPECT_EQ(HeldNow(), std::set<std::string>{c.entry});
        EXPECT_EQ(*Entry(c.entry), Pressed);
        SampleInput();
        EXPECT_EQ(*Entry(c.entry), Held);
        SampleInput();
        EXPECT_EQ(*Entry(c.entry), Held);
        // The neutral reading also clears the entry for the next case, which expects Pressed and
        // not Held.
        SetPadReading(0, Neutral());
        SampleInput();
        EXPECT_EQ(*Entry(c.entry), Up);
    }
}

TEST_F(GamepadTest, LeftStickHoldsTheMovementKeysOfItsDirection) {
    PlayMode();
    struct Case {
        float degrees;
        std::set<std::string> keys;
    } cases[] = {
        {0, {"d"}},        {45, {"s", "d"}},  {90, {"s"}},       {135, {"s", "a"}},
        {180, {"a"}},      {225, {"w", "a"}}, {270, {"w"}},      {315, {"w", "d"}},
    };
    for (const Case& c : cases) {
        SetPadReading(0, AtAngle(c.degrees, 1));
        SampleInput();
        EXPECT_EQ(HeldNow(), c.keys) << c.degrees;
        SetPadReading(0, Neutral());
        SampleInput();
        EXPECT_TRUE(HeldNow().empty()) << c.degrees;
    }
}

// A sequence of pushes on one pad: what stays held from step to step.
TEST_F(GamepadTest, SticksAndTriggerHaveHysteresis) {
    // The steps share one slot with no reset between them, so their order matters: 20 degrees at
    // full push keeps s and d when it follows 45 degrees, but d alone when it follows 10.
    PlayMode();
    struct Step {
        PadReading reading;
        std::set<std::string> held;
    } steps[] = {
        {AtAngle(0, 0.23f), {}},              // not yet out of the dead zone
        {AtAngle(0, 0.3f), {"d"}},
        {AtAngle(0, 0.21f), {"d"}},           // still out
        {AtAngle(45, 1), {"s", "d"}},
        {AtAngle(20, 1), {"s", "d"}},         // the diagonal holds near its border
        {AtAngle(10, 1), {"d"}},
        {AtAngle(20, 1), {"d"}},              // and so does right
        {AtAngle(20, 0.18f), {}},
        {Pad(0, 0, 0, 0, 0, 0.45f), {}},      // the trigger fires from half way
        {Pad(0, 0, 0, 0, 0, 0.55f), {"click"}},
        {Pad(0, 0, 0, 0, 0, 0.4f), {"click"}},  // and stops well below it
        {Pad(0, 0, 0, 0, 0, 0.3f), {}},
    };
    int index = 0;
    for (const Step& s : steps) {
        SetPadReading(0, s.reading);
        SampleInput();
        EXPECT_EQ(HeldNow(), s.held) << "step " << index;
        index++;
    }
}

// A neutral reading in a slot must neither release a key held on the keyboard nor pull the pointer
// away from the mouse.
TEST_F(GamepadTest, NeutralPadLeavesKeysButtonsAndPointerToTheirDevices) {
    for (bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "playing" : "menu");
        playing ? PlayMode() : MenuMode();
        SetPadReading(0, Neutral());
        PushKey(SDL_KEYDOWN, SDLK_w);
        PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
        SDL_WarpMouse(200, 100);
        SampleInput();
        EXPECT_EQ(KeyState[SDLK_w], Pressed);
        EXPECT_EQ(MouseButtonState[SDL_BUTTON_LEFT], Pressed);
        EXPECT_EQ(MouseX, 200);
        EXPECT_EQ(MouseY, 100);
        SDL_WarpMouse(300, 50);
        SampleInput();
        EXPECT_EQ(KeyState[SDLK_w], Held);
        EXPECT_EQ(MouseX, 300);
        EXPECT_EQ(MouseY, 50);
        PushKey(SDL_KEYUP, SDLK_w);
        PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
        SampleInput();
        EXPECT_TRUE(HeldNow().empty());
    }
}

// An entry goes Up when neither source holds it any more. A pad joining a key that is already Held
// turns it back to Pressed.
TEST_F(GamepadTest, KeyHeldOnBothIsLetGoOnlyWhenBothLetGo) {
    PlayMode();
    // The keyboard first, then the pad joins and leaves.
    PushKey(SDL_KEYDOWN, SDLK_w);
    SampleInput();
    SetPadReading(0, AtAngle(270, 1));
    SampleInput();
    EXPECT_EQ(KeyState[SDLK_w], Pressed);  // a new press, as a second keyboard's would be
    SampleInput();
    SetPadReading(0, Neutral());
    SampleInput();
    EXPECT_EQ(KeyState[SDLK_w], Held);
    PushKey(SDL_KEYUP, SDLK_w);
    SampleInput();
    EXPECT_EQ(KeyState[SDLK_w], Up);

    // The pad first, the keyboard comes and goes while the pad holds on.
    SetPadReading(0, AtAngle(270, 1));
    SampleInput();
    EXPECT_EQ(KeyState[SDLK_w], Pressed);
    PushKey(SDL_KEYDOWN, SDLK_w);
    SampleInput();
    PushKey(SDL_KEYUP, SDLK_w);
    SampleInput();
    EXPECT_EQ(KeyState[SDLK_w], Held);
    SetPadReading(0, Neutral());
    SampleInput();
    EXPECT_EQ(KeyState[SDLK_w], Up);
}

// The pointer goes to the player's screen position plus the aim distance along the stick. World
// offsets are divided by the zoom: at 0.5 a player 50 left of and 25 below the camera stands at
// 320 - 100 = 220, 240 + 50 = 290, and a full push left of 220 pixels ends at 0, 290. Fractions
// are cut off, so 320 + 155.56 gives 475.
TEST_F(GamepadTest, RightStickPutsThePointerOutFromThePlayersPlaceOnTheScreen) {
    PlayMode();
    struct Case {
        const char* name;
        float playerDx, playerDy, zoom, rx, ry;
        int x, y;
    } cases[] = {
        {"right, full push", 0, 0, 1, 1, 0, 540, 240},
        {"up, full push", 0, 0, 1, 0, -1, 320, 20},
        {"half push", 0, 0, 1, 0.625f, 0, 460, 240},
        {"just out of the dead zone", 0, 0, 1, 0.25f, 0, 380, 240},
        {"diagonal", 0, 0, 1, 0.70711f, 0.70711f, 475, 395},
        {"zoomed in, player off centre", -50, 25, 0.5f, -1, 0, 0, 290},
        {"clamped to the right edge", 100, 0, 0.5f, 1, 0, 639, 240},
        {"clamped to the top edge", 0, -200, 1, 0, -1, 320, 0},
        {"clamped to the bottom edge", 0, 200, 1, 0, 1, 320, 479},
    };
    for (const Case& c : cases) {
        player.x = CameraX + c.playerDx;
        player.y = CameraY + c.playerDy;
        CameraZoom = c.zoom;
        SetPadReading(0, Pad(0, 0, c.rx, c.ry));
        SampleInput();
        EXPECT_EQ(MouseX, c.x) << c.name;
        EXPECT_EQ(MouseY, c.y) << c.name;
    }
}

// Letting go of the stick does not hand the pointer back to the mouse. The mouse still stands at
// 0, 0 during the first part, so falling back to it would show at once.
TEST_F(GamepadTest, AimedPointerStaysWhenLetGoUntilTheMouseMoves) {
    PlayMode();
    SetPadReading(0, Pad(0, 0, 1, 0));
    SampleInput();
    ASSERT_EQ(MouseX, 540);
    SetPadReading(0, Neutral());
    player.x += 40;  // the player walks on; the pointer stays where it was put
    for (int frame = 0; frame < 5; frame++) SampleInput();
    EXPECT_EQ(MouseX, 540);
    EXPECT_EQ(MouseY, 240);
    SDL_WarpMouse(10, 20);
    SampleInput();
    EXPECT_EQ(MouseX, 10);
    EXPECT_EQ(MouseY, 20);

    // A mouse click where the mouse stands takes the pointer back too.
    SetPadReading(0, Pad(0, 0, 1, 0));
    SampleInput();
    SetPadReading(0, Neutral());
    SampleInput();
    ASSERT_EQ(MouseX, 580);  // out from where the player now stands
    // The mouse has not moved since 10, 20, so the press by itself must bring the pointer back
    // there.
    PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    SampleInput();
    EXPECT_EQ(MouseX, 10);
    EXPECT_EQ(MouseY, 20);
}

// In the menu a stick sets the pointer's speed, not its place, and the moves of both sticks are
// summed: 10 frames with both at full push go as far as 20 frames with one.
TEST_F(GamepadTest, MenuPointerMovesWithEitherStickAndKeepsFractions) {
    struct Case {
        const char* name;
        PadReading reading;
        int frames, x, y;
    } cases[] = {
        // Full push: about a second across the picture, and never out of it.
        {"left stick right", Pad(1, 0), 30, 100 + (int)(30 * PadPointerTopSpeed), 100},
        {"right stick down", Pad(0, 0, 0, 1), 30, 100, 100 + (int)(30 * PadPointerTopSpeed)},
        {"both sticks add", Pad(1, 0, 1, 0), 10, 100 + (int)(20 * PadPointerTopSpeed), 100},
        {"to the right edge", Pad(1, 0), 60, 639, 100},
        {"to the top left corner", Pad(-1, -1), 30, 0, 0},
        {"to the bottom edge", Pad(0, 1), 60, 100, 479},
        // A slight push moves less than a pixel a frame; the fractions add up.
        {"slight push", Pad(0.3f, 0), 100, 100 + (int)(100 * PointerSpeed(0.3f)), 100},
        {"inside the dead zone", Pad(0.2f, 0.1f), 100, 100, 100},
    };
    for (const Case& c : cases) {
        ResetPads();
        SDL_WarpMouse(100, 100);
        SampleInput();
        SetPadReading(0, c.reading);
        for (int frame = 0; frame < c.frames; frame++) SampleInput();
        EXPECT_NEAR(MouseX, c.x, 1) << c.name;  // float steps may fall a hair short
        EXPECT_NEAR(MouseY, c.y, 1) << c.name;
    }
    // It takes about a second to cross the whole width.
    ResetPads();
    SDL_WarpMouse(0, 100);
    SampleInput();
    SetPadReading(0, Pad(1, 0));
    int frames = 0;
    // The frame limit ends the loop if the pointer never reaches the edge, and the upper bound
    // below then fails.
    while (MouseX < 639 && frames < 1000) {
        SampleInput();
        frames++;
    }
    EXPECT_GE(frames, 50);
    EXPECT_LE(frames, 70);
}

// The reading stays the same while the mode changes under it, so the game's entries must be let go
// without any change on the pad.
TEST_F(GamepadTest, ModeChangesLetGoOfWhatTheOtherModeHeld) {
    PlayMode();
    SetPadReading(0, Pad(1, 0, 0, 0, 0, 1));
    SampleInput();
    EXPECT_EQ(HeldNow(), (std::set<std::string>{"d", "click"}));
    // The pause overlay opens: the sticks move the pointer, the trigger does not click.
    OverlayRequested = 1;
    // ScreenState is still Playing here; the two overlay values alone bring in the menu controls.
    OverlayOpenness = 7;
    int x = MouseX;
    SampleInput();
    EXPECT_TRUE(HeldNow().empty());
    EXPECT_GT(MouseX, x);
    SetPadReading(0, Pad(0, 0, 0, 0, Bit(PadA)));
    SampleInput();
    EXPECT_EQ(MouseButtonState[SDL_BUTTON_LEFT], Pressed);
    // Back in the game A does not fire.
    OverlayRequested = 0;
    OverlayOpenness = 0;
    SampleInput();
    EXPECT_TRUE(HeldNow().empty());
}

// Slot 0 gives w and Escape and slot 4 the click, all in one sample. Clearing a slot lets go of
// what it held and leaves the other slot's entries alone.
TEST_F(GamepadTest, SlotsAddUpAndADisconnectedSlotLetsGo) {
    PlayMode();
    SetPadReading(0, Pad(0, -1, 0, 0, Bit(PadStart)));
    SetPadReading(4, Pad(0, 0, 0, 0, 0, 1));
    SampleInput();
    EXPECT_EQ(HeldNow(), (std::set<std::string>{"w", "esc", "click"}));
    ClearPadReading(0);
    SampleInput();
    EXPECT_EQ(HeldNow(), std::set<std::string>{"click"});
    ClearPadReading(4);
    SampleInput();
    EXPECT_TRUE(HeldNow().empty());
    PadReading r;
    EXPECT_FALSE(GetPadReading(0, &r));
    // Slots outside the table are ignored.
    SetPadReading(-1, Pad(1, 0));
    SetPadReading(PadSlotCount, Pad(1, 0));
    SampleInput();
    EXPECT_TRUE(HeldNow().empty());
}

// Stored axes lie in -1 to 1 and triggers in 0 to 1. NAN compares false with both limits, so a
// plain comparison would not catch it; it must be stored as 0.
TEST_F(GamepadTest, ValuesOutOfRangeAreClampedAndReportedOnce) {
    testing::internal::CaptureStderr();
    PadReading wild = {{5, NAN, -3, 0.5f}, -1, 2, 0};
    SetPadReading(1, wild);
    SetPadReading(1, wild);
    std::string said = testing::internal::GetCapturedStderr();
    PadReading r;
    ASSERT_TRUE(GetPadReading(1, &r));
    EXPECT_EQ(r.axes[0], 1);
    EXPECT_EQ(r.axes[1], 0);
    EXPECT_EQ(r.axes[2], -1);
    EXPECT_EQ(r.axes[3], 0.5f);
    EXPECT_EQ(r.leftTrigger, 0);
    EXPECT_EQ(r.rightTrigger, 1);
    EXPECT_NE(said.find("out of range"), std::string::npos) << said;
    // The first and last places agree when the message occurs once. They would also agree if it
    // were missing, which the line before rules out.
    EXPECT_EQ(said.find("out of range"), said.rfind("out of range")) << said;
}
