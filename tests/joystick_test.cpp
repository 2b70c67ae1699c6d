/*
 * Checks the way from raw joystick events to a pad's reading: which axis, button or hat feeds each
 * stick, trigger and button, and how far it counts as moved. Most tests choose a layout for a
 * slot, push events, let TakeJoystickEvents apply them and look at the result through Reading.
 * Others parse layout text and compare the sources it yields. Pad state outlives a single reading,
 * so the fixture resets it before each test, and loops that try several layouts reset it between
 * cases.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "devices/gamepad.h"
#include "devices/joystick.h"
#include "shell/input.h"
#include "test_support.h"

// A slot without a reading fails the test but does not stop it: the caller gets an all-zero
// reading, so later expectations may fail as a consequence.
static PadReading Reading(int slot) {
    PadReading r = {};
    EXPECT_TRUE(GetPadReading(slot, &r)) << "slot " << slot;
    return r;
}

// The kind is 'a', 'b' or 'h' for an axis, button or hat, and 0 for no source. The mode holds the
// sign of a signed axis or the direction of a hat, so +a6 and -a6 are different sources.
static bool SameSource(const PadSource& a, const PadSource& b) {
    return a.kind == b.kind && a.index == b.index && a.mode == b.mode;
}

// A layout by its name, as QUORB_PAD_LAYOUT gives it (the same on every platform, unlike the
// choice by a device's name).
static PadLayout NamedLayout(const char* name) {
    // Starts without any source, so what the result holds comes from the named layout alone.
    PadLayout layout = {};
    EXPECT_TRUE(ParsePadLayout(name, &layout, nullptr)) << name;
    return layout;
}

// Triggers need no loop of their own: their sources are kept among the buttons, under
// PadLeftTriggerButton and PadRightTriggerButton.
static bool SameLayout(const PadLayout& a, const PadLayout& b) {
    for (int i = 0; i < 4; i++) {
        if (!SameSource(a.sticks[i], b.sticks[i])) return false;
    }
    for (int i = 0; i < PadButtonCount; i++) {
        if (!SameSource(a.buttons[i], b.buttons[i])) return false;
    }
    return true;
}

class JoystickTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both variables change how pads are arranged. Tests below set them and leave them set, so
        // they are cleared here before the next test touches a pad.
        unsetenv("QUORB_PAD_LAYOUT");
        unsetenv("SDL12COMPAT_USE_GAME_CONTROLLERS");
        OpenTestScreen();
        ResetPads();
        ResetJoysticks();
    }
};

// Each common pad, by the name SDL reports: where its face buttons, Start, right stick,
// right trigger and d-pad come from.
#ifndef _WIN32
TEST_F(JoystickTest, EachCommonPadIsArrangedByItsName) {
    enum { Axis, Button, Hat };
    struct Case {
        const char* name;
        int a, x, start, rightX;
        int triggerKind, trigger;
        // The number's meaning follows the kind: a hat number for Hat, a button number for Button.
        // The trigger pair above works the same way with an axis or a button.
        int upKind, up;
    } cases[] = {
        {"Microsoft X-Box 360 pad", 0, 2, 7, 3, Axis, 5, Hat, 0},
        {"Microsoft X-Box One pad", 0, 2, 7, 3, Axis, 5, Hat, 0},
        {"Microsoft Xbox Series S|X Controller", 0, 2, 7, 3, Axis, 5, Hat, 0},
        {"Generic X-Box pad", 0, 2, 7, 3, Axis, 5, Hat, 0},
        {"Sony Interactive Entertainment Wireless Controller", 0, 3, 9, 3, Axis, 5, Hat, 0},
        {"Sony Interactive Entertainment DualSense Wireless Controller", 0, 3, 9, 3, Axis, 5, Hat, 0},
        {"Nintendo Switch Pro Controller", 0, 3, 10, 2, Button, 8, Hat, 0},
        {"Steam Deck", 2, 4, 11, 2, Button, 9, Button, 17},
        {"Some Pad Nobody Knows", 0, 2, 7, 3, Axis, 5, Hat, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetPads();
        ResetJoysticks();
        UseJoystickLayout(0, PadLayoutForName(c.name));
        PushJoyButton(0, c.a, true);
        PushJoyButton(0, c.x, true);
        PushJoyButton(0, c.start, true);
        PushJoyAxis(0, c.rightX, 32767);
        if (c.triggerKind == Axis) PushJoyAxis(0, c.trigger, 32767);
        else PushJoyButton(0, c.trigger, true);
        if (c.upKind == Hat) PushJoyHat(0, c.up, SDL_HAT_UP);
        else PushJoyButton(0, c.up, true);
        TakeJoystickEvents();
        PadReading r = Reading(0);
        // A fully pulled trigger shows twice, as travel and as a button bit. Where the trigger is
        // a plain button, as in the Switch and Steam Deck rows, holding it reads as full travel.
        EXPECT_EQ(r.buttons, 1u << PadA | 1u << PadX | 1u << PadStart | 1u << PadRightTriggerButton | 1u << PadUp);
        EXPECT_EQ(r.axes[2], 1.0f);
        EXPECT_EQ(r.axes[0], 0.0f);
        EXPECT_EQ(r.rightTrigger, 1.0f);
        EXPECT_EQ(r.leftTrigger, 0.0f);
    }
}
#endif

// Windows' multimedia joystick interface numbers the axes X, Y, Z, R, U, V: an XInput pad's
// triggers share Z, its right stick is U and R; a DualShock's triggers are U and V.
TEST_F(JoystickTest, WindowsOrderOfTheCommonPads) {
    struct Case {
        const char* layout;
        int rightX, rightY;
        // In the xbox-windows row both triggers share axis 2, told apart by sign: 32767 is the
        // left one fully pulled and -32768 the right one. The playstation-windows row gives each
        // its own axis.
        int leftTriggerAxis, leftTriggerValue, rightTriggerAxis, rightTriggerValue;
        int a, start;
    } cases[] = {
        {"xbox-windows", 4, 3, 2, 32767, 2, -32768, 0, 7},
        {"playstation-windows", 2, 3, 4, 32767, 5, 32767, 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        ResetPads();
        ResetJoysticks();
        UseJoystickLayout(0, NamedLayout(c.layout));
        PushJoyAxis(0, c.rightX, 32767);
        PushJoyAxis(0, c.rightY, -32768);
        PushJoyButton(0, c.a, true);
        PushJoyButton(0, c.start, true);
        PushJoyAxis(0, c.rightTriggerAxis, (Sint16)c.rightTriggerValue);
        TakeJoystickEvents();
        PadReading r = Reading(0);
        EXPECT_EQ(r.axes[2], 1.0f);
        EXPECT_EQ(r.axes[3], -1.0f);
        EXPECT_EQ(r.rightTrigger, 1.0f);
        // On the shared axis a full right pull must not leak into the left trigger; on separate
        // axes the left one has not moved yet and so reads released.
        EXPECT_EQ(r.leftTrigger, 0.0f);
        EXPECT_EQ(r.buttons & (1u << PadA | 1u << PadStart), 1u << PadA | 1u << PadStart);
        PushJoyAxis(0, c.rightTriggerAxis, 0);
        PushJoyAxis(0, c.leftTriggerAxis, (Sint16)c.leftTriggerValue);
        TakeJoystickEvents();
        r = Reading(0);
        EXPECT_EQ(r.leftTrigger, 1.0f);
        // With separate axes, 0 is the middle of the right trigger's range and reads about 0.5,
        // hence a limit of 0.51 and not zero. On the shared axis, the left pull that follows
        // replaces the 0.
        EXPECT_LT(r.rightTrigger, 0.51f);
    }
#ifdef _WIN32
    const char* windowsNames[][2] = {
        {"Controller (XBOX 360 For Windows)", "xbox-windows"},
        {"Controller (Xbox One For Windows)", "xbox-windows"},
        {"Controller (Gamepad F310)", "xbox-windows"},
        {"Wireless Controller", "playstation-windows"},
    };
    for (const auto& n : windowsNames) EXPECT_TRUE(SameLayout(PadLayoutForName(n[0]), NamedLayout(n[1]))) << n[0];
#else
    // Away from Windows the same device name gets the plain xbox layout, because the axis order
    // depends on the platform as well as on the pad.
    EXPECT_TRUE(SameLayout(PadLayoutForName("Controller (XBOX 360 For Windows)"), NamedLayout("xbox")));
#endif
}

TEST_F(JoystickTest, AxesBecomeStickAndTriggerTravel) {
    UseJoystickLayout(0, NamedLayout("xbox"));
    // A Linux trigger rests at the bottom of its axis; one never moved reads released.
    TakeJoystickEvents();
    EXPECT_EQ(Reading(0).rightTrigger, 0.0f);
    struct Case {
        int axis, value;
        float lx, ly, rt;
        bool triggerButton;
    } cases[] = {
        {0, 32767, 1, 0, 0, false},
        {0, -32768, -1, 0, 0, false},   // one step beyond -1 is still -1
        {1, -16384, 0, -0.5f, 0, false},
        {5, -32768, 0, 0, 0, false},
        {5, 0, 0, 0, 0.5f, true},
        {5, 32767, 0, 0, 1, true},
    };
    for (const Case& c : cases) {
        // Without this reset, an axis moved by one case would still be deflected in the next,
        // where its expected value is 0.
        ResetJoysticks();
        UseJoystickLayout(0, NamedLayout("xbox"));
        PushJoyAxis(0, c.axis, c.value);
        TakeJoystickEvents();
        PadReading r = Reading(0);
        // Zero is not the exact middle of -32768 to 32767, so half travel is compared with a
        // tolerance.
        EXPECT_NEAR(r.axes[0], c.lx, 1e-4) << c.axis << " " << c.value;
        EXPECT_NEAR(r.axes[1], c.ly, 1e-4) << c.axis << " " << c.value;
        EXPECT_NEAR(r.rightTrigger, c.rt, 1e-4) << c.axis << " " << c.value;
        // Half travel already counts as a pressed trigger: axis 5 at 0 reads 0.5 and sets the bit,
        // while at -32768 it reads 0 and does not.
        EXPECT_EQ((r.buttons >> PadRightTriggerButton) & 1, c.triggerButton ? 1u : 0u) << c.axis << " " << c.value;
    }
}

TEST_F(JoystickTest, HatDiagonalsHoldTwoDirections) {
    UseJoystickLayout(0, NamedLayout("xbox"));
    // SDL's diagonal is the right and down bits together. Each hat event carries the whole
    // position, so a single centered event lets go of both directions.
    PushJoyHat(0, 0, SDL_HAT_RIGHTDOWN);
    TakeJoystickEvents();
    EXPECT_EQ(Reading(0).buttons, 1u << PadDown | 1u << PadRight);
    PushJoyHat(0, 0, SDL_HAT_CENTERED);
    TakeJoystickEvents();
    EXPECT_EQ(Reading(0).buttons, 0u);
}

TEST_F(JoystickTest, LayoutTextIsReadEntryByEntry) {
    struct Case {
        const char* text;
        // True only if every entry was understood. The refused ones are then listed in their
        // order, trimmed of blanks and joined by single spaces.
        bool whole;
        const char* ignored;
    } cases[] = {
        {"rt=b7", true, ""},
        {" a = b3 , ly=-a1,lt=+a4 ", true, ""},
        {"dpad=h1,up=h0.up", true, ""},
        {"playstation,start=b10", true, ""},
        {"rt=none", true, ""},
        {"xbox,playstation,switch,deck,standard", true, ""},
        {"a=b3,zz=b1,b=b4", false, "zz=b1"},
        {"rt=q7,a=b32,lx=a16,up=h4.up,x=h0.sideways", false, "rt=q7 a=b32 lx=a16 up=h4.up x=h0.sideways"},
        {"lx=b1,ly=h0.up,dpad=b2,up=h0", false, "lx=b1 ly=h0.up dpad=b2 up=h0"},  // sticks need axes, a d-pad a hat
        {"a=,=b1,a=b-1,a=-b1,a=a,gamecube", false, "a= =b1 a=b-1 a=-b1 a=a gamecube"},
    };
    for (const Case& c : cases) {
        PadLayout layout = NamedLayout("xbox");
        std::string ignored;
        EXPECT_EQ(ParsePadLayout(c.text, &layout, &ignored), c.whole) << c.text;
        EXPECT_EQ(ignored, c.ignored) << c.text;
    }

    // What the entries did.
    PadLayout layout = NamedLayout("xbox");
    // The refused zz=b1 does not stop the b=b4 after it, dpad=h1 fills all four directions from
    // hat 1, and rt=none removes the trigger's source. Passing null for the ignored text is
    // allowed.
    ParsePadLayout("a=b3, ly=-a1, lt=+a4, rt=none, dpad=h1, zz=b1, b=b4", &layout, nullptr);
    EXPECT_TRUE(SameSource(layout.buttons[PadA], {'b', 3, 0}));
    EXPECT_TRUE(SameSource(layout.buttons[PadB], {'b', 4, 0}));
    EXPECT_TRUE(SameSource(layout.sticks[1], {'a', 1, -1}));
    EXPECT_TRUE(SameSource(layout.buttons[PadLeftTriggerButton], {'a', 4, 1}));
    EXPECT_TRUE(SameSource(layout.buttons[PadRightTriggerButton], {0, 0, 0}));
    EXPECT_TRUE(SameSource(layout.buttons[PadUp], {'h', 1, SDL_HAT_UP}));
    EXPECT_TRUE(SameSource(layout.buttons[PadRight], {'h', 1, SDL_HAT_RIGHT}));

    // A layout's name starts from that layout.
    ParsePadLayout("switch", &layout, nullptr);
    // The layout still carries the entries parsed above, such as the d-pad on hat 1, so equality
    // shows that a name replaces every button source instead of adding to them.
    PadLayout expected = PadLayoutForName("Pro Controller");
    for (int i = 0; i < PadButtonCount; i++) EXPECT_TRUE(SameSource(layout.buttons[i], expected.buttons[i])) << i;
}

TEST_F(JoystickTest, ReversedAxesAndHalfAxesFollowTheirSign) {
    PadLayout layout = PadLayoutForName(nullptr);
    ASSERT_TRUE(ParsePadLayout("ly=-a1,lt=-a6,rt=+a6,left=-a7,right=+a7", &layout, nullptr));
    UseJoystickLayout(0, layout);
    // Axis 1 fully down reads -1 because its source is reversed. Axis 6 at the bottom pulls only
    // the trigger on its negative half, and axis 7 at 20000, about 0.61 of its positive half,
    // presses right but not left.
    PushJoyAxis(0, 1, 32767);
    PushJoyAxis(0, 6, -32767);
    PushJoyAxis(0, 7, 20000);
    TakeJoystickEvents();
    PadReading r = Reading(0);
    EXPECT_EQ(r.axes[1], -1.0f);
    EXPECT_EQ(r.leftTrigger, 1.0f);
    EXPECT_EQ(r.rightTrigger, 0.0f);
    EXPECT_EQ(r.buttons, 1u << PadLeftTriggerButton | 1u << PadRight);
}

TEST_F(JoystickTest, APadWithTooLittleKeepsWhatItHasAndSaysWhatNot) {
    PadLayout layout = NamedLayout("xbox");
    std::string ignored;
    // The numbers are the axes, buttons and hats the pad has. With 2 axes and 6 buttons, a3 and b7
    // do not exist and are dropped, while a0 and b0 stay.
    EXPECT_FALSE(FitPadLayout(&layout, 2, 6, 0, &ignored));
    for (const char* dropped : {"rx=a3", "ry=a4", "lt=a2", "rt=a5", "start=b7", "up=h0.up", "right=h0.right"})
        EXPECT_NE(ignored.find(dropped), std::string::npos) << dropped << " in " << ignored;
    EXPECT_EQ(ignored.find("lx="), std::string::npos) << ignored;
    EXPECT_EQ(ignored.find("a=b0"), std::string::npos) << ignored;

    UseJoystickLayout(0, layout);
    PushJoyAxis(0, 0, 32767);
    // Axis 3 and button 7 lost their place in the layout, so these events must leave the right
    // stick and Start at rest.
    PushJoyAxis(0, 3, 32767);
    PushJoyButton(0, 0, true);
    PushJoyButton(0, 7, true);
    TakeJoystickEvents();
    PadReading r = Reading(0);
    EXPECT_EQ(r.axes[0], 1.0f);
    EXPECT_EQ(r.axes[2], 0.0f);
    EXPECT_EQ(r.buttons, 1u << PadA);

    PadLayout whole = NamedLayout("xbox");
    ignored.clear();
    EXPECT_TRUE(FitPadLayout(&whole, 6, 11, 1, &ignored));
    EXPECT_EQ(ignored, "");
}

TEST_F(JoystickTest, TheVariableRearrangesEveryPadAndABadPartIsSaidOnce) {
    setenv("QUORB_PAD_LAYOUT", "start=b12, bogus", 1);
    testing::internal::CaptureStderr();
    // Neither pad is given a layout here, so both take theirs from the variable.
    PushJoyButton(1, 12, true);
    PushJoyButton(2, 12, true);
    TakeJoystickEvents();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Reading(1).buttons, 1u << PadStart);
    EXPECT_EQ(Reading(2).buttons, 1u << PadStart);
    EXPECT_NE(said.find("QUORB_PAD_LAYOUT"), std::string::npos) << said;
    EXPECT_NE(said.find("bogus"), std::string::npos) << said;
    // The first and last occurrence coincide, so the bad part was reported once although two pads
    // read the variable.
    EXPECT_EQ(said.find("bogus"), said.rfind("bogus")) << said;
}

// With sdl12-compat asked to show pads as game controllers, every pad has its one arrangement.
TEST_F(JoystickTest, Sdl12CompatsControllerArrangementWhenAskedFor) {
    setenv("SDL12COMPAT_USE_GAME_CONTROLLERS", "1", 1);
    // The variable means something only to sdl12-compat, which reports itself as 1.2.50 or later;
    // classic SDL 1.2 has lower patch numbers and keeps the ordinary arrangement.
    bool compat = SDL_Linked_Version()->patch >= 50;
    PushJoyButton(0, 6, true);
    PushJoyButton(0, 10, true);
    PushJoyAxis(0, 5, 13107);  // 0.4 of the way from the middle
    TakeJoystickEvents();
    PadReading r = Reading(0);
    if (compat) {
        EXPECT_EQ(r.buttons, 1u << PadStart | 1u << PadRightShoulder);
        // Here the trigger's travel starts at the middle of the axis: 13107 / 32767 is 0.4, short
        // of the half that sets the button bit.
        EXPECT_NEAR(r.rightTrigger, 0.4f, 1e-3);
    } else {
        EXPECT_EQ(r.buttons, 1u << PadBack | 1u << PadRightStickClick | 1u << PadRightTriggerButton);
        // Here travel spans the whole axis: (0.4 + 1) / 2 is 0.7, past half, so the trigger's
        // button bit is set too.
        EXPECT_NEAR(r.rightTrigger, 0.7f, 1e-3);
    }
}

// Unlike a key, whose down and up within one sample end as Up, a pad button's short press shows as
// Pressed for one sample. Button 0 is A in the default arrangement and acts as the left mouse
// button.
TEST_F(JoystickTest, APressLetGoWithinOneFrameIsStillSeen) {
    PushJoyButton(0, 0, true);
    PushJoyButton(0, 0, false);
    SampleInput();
    EXPECT_EQ(MouseButtonState[SDL_BUTTON_LEFT], Pressed);
    SampleInput();
    EXPECT_EQ(MouseButtonState[SDL_BUTTON_LEFT], Up);
}

TEST_F(JoystickTest, EventsBeyondTheTablesAreIgnored) {
    // Each constant is the first number past its table, and 200 and 255 lie far beyond; none may
    // wrap round onto a valid entry.
    PushJoyButton(PadSlotCount, 0, true);
    PushJoyButton(200, 0, true);
    PushJoyAxis(0, JoystickMaxAxes, 32767);
    PushJoyAxis(0, 255, 32767);
    PushJoyButton(0, JoystickMaxButtons, true);
    PushJoyButton(0, 255, true);
    PushJoyHat(0, JoystickMaxHats, SDL_HAT_UP);
    TakeJoystickEvents();
    PadReading r = Reading(0);
    EXPECT_EQ(r.buttons, 0u);
    for (float a : r.axes) EXPECT_EQ(a, 0.0f);
    // Slot 0 answers with everything at rest, while slots no event named give no reading at all.
    for (int slot = 1; slot < PadSlotCount; slot++) EXPECT_FALSE(GetPadReading(slot, &r)) << slot;
}
