#include "devices/joystick.h"

#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/device_hooks.h"

// The arrangements of the common pads, written as QUORB_PAD_LAYOUT would give them. The
// original SDL 1.2 numbers a Linux pad's axes and buttons in the order of the kernel's codes.
static const char XboxLayout[] =
    "lx=a0,ly=a1,lt=a2,rx=a3,ry=a4,rt=a5,a=b0,b=b1,x=b2,y=b3,lb=b4,rb=b5,back=b6,start=b7,ls=b9,rs=b10,dpad=h0";
static const char PlayStationLayout[] =
    "lx=a0,ly=a1,lt=a2,rx=a3,ry=a4,rt=a5,a=b0,b=b1,y=b2,x=b3,lb=b4,rb=b5,back=b8,start=b9,ls=b11,rs=b12,dpad=h0";
// Its capture button comes before the shoulders; the face buttons go by place, not by label.
static const char SwitchLayout[] =
    "lx=a0,ly=a1,rx=a2,ry=a3,a=b0,b=b1,y=b2,x=b3,lb=b5,rb=b6,lt=b7,rt=b8,back=b9,start=b10,ls=b12,rs=b13,dpad=h0";
// The trackpad clicks come first; the triggers arrive only as buttons, the d-pad as buttons.
static const char DeckLayout[] =
    "lx=a0,ly=a1,rx=a2,ry=a3,a=b2,b=b3,x=b4,y=b5,lb=b6,rb=b7,lt=b8,rt=b9,back=b10,start=b11,ls=b13,rs=b14,"
    "up=b17,down=b18,left=b19,right=b20";
// sdl12-compat's arrangement for every pad SDL 2 knows, with SDL12COMPAT_USE_GAME_CONTROLLERS=1.
static const char StandardLayout[] =
    "lx=a0,ly=a1,rx=a2,ry=a3,lt=+a4,rt=+a5,a=b0,b=b1,x=b2,y=b3,back=b4,start=b6,ls=b7,rs=b8,lb=b9,rb=b10,"
    "up=b11,down=b12,left=b13,right=b14";

// SDL 1.2 on Windows reads pads through the system's multimedia joystick interface, which
// numbers the axes X, Y, Z, R, U, V: an XInput pad's two triggers share Z (the left one pushes it
// up, the right one down), its right stick is U across and R down; a DualShock's right stick is Z
// and R, its triggers U and V, its face buttons square, cross, circle, triangle.
static const char WindowsXboxLayout[] =
    "lx=a0,ly=a1,lt=+a2,rt=-a2,ry=a3,rx=a4,a=b0,b=b1,x=b2,y=b3,lb=b4,rb=b5,back=b6,start=b7,ls=b8,rs=b9,dpad=h0";
static const char WindowsPlayStationLayout[] =
    "lx=a0,ly=a1,rx=a2,ry=a3,lt=a4,rt=a5,x=b0,a=b1,b=b2,y=b3,lb=b4,rb=b5,back=b8,start=b9,ls=b10,rs=b11,dpad=h0";

struct NamedLayout {
    const char* name;
    const char* text;
};

static const NamedLayout LayoutNames[] = {
    {"xbox", XboxLayout}, {"playstation", PlayStationLayout}, {"switch", SwitchLayout},
    {"deck", DeckLayout}, {"standard", StandardLayout},
    {"xbox-windows", WindowsXboxLayout}, {"playstation-windows", WindowsPlayStationLayout},
};

// By a part of the name SDL reports, first match wins; anything else gets the Xbox layout.
#ifdef _WIN32
// Windows names an XInput pad "Controller (...)" after its model.
static const NamedLayout DeviceNames[] = {
    {"DualSense", WindowsPlayStationLayout},
    {"DualShock", WindowsPlayStationLayout},
    {"PS4", WindowsPlayStationLayout},
    {"PS5", WindowsPlayStationLayout},
    {"Wireless Controller", WindowsPlayStationLayout},
    {"Pro Controller", SwitchLayout},
    {"X-Box", WindowsXboxLayout},
    {"Xbox", WindowsXboxLayout},
    {"XInput", WindowsXboxLayout},
    {"Controller (", WindowsXboxLayout},
};
#else
static const NamedLayout DeviceNames[] = {
    {"Steam Deck", DeckLayout},
    {"X-Box", XboxLayout},
    {"Xbox", XboxLayout},
    {"XInput", XboxLayout},
    {"Steam Virtual Gamepad", XboxLayout},
    {"DualSense", PlayStationLayout},
    {"DualShock", PlayStationLayout},
    {"PS4", PlayStationLayout},
    {"PS5", PlayStationLayout},
    {"Wireless Controller", PlayStationLayout},
    {"Pro Controller", SwitchLayout},
};
#endif

static const char* const StickRoles[4] = {"lx", "ly", "rx", "ry"};
static const char* const ButtonRoles[PadButtonCount] = {
    "a", "b", "x", "y", "lb", "rb", "lt", "rt", "back", "start", "ls", "rs", "up", "down", "left", "right",
};

static const struct {
    const char* name;
    int bit;
} HatDirections[] = {{"up", SDL_HAT_UP}, {"down", SDL_HAT_DOWN}, {"left", SDL_HAT_LEFT}, {"right", SDL_HAT_RIGHT}};

struct JoystickDevice {
    bool active;       // opened, or heard from
    bool hasLayout;
    PadLayout layout;
    Sint16 axes[JoystickMaxAxes];
    Uint32 axesSeen;   // an axis that never moved reads as resting
    Uint32 buttons;
    Uint32 pressedNow; // went down in this frame's events: seen even when let go in the same frame
    Uint8 hats[JoystickMaxHats];
};

static JoystickDevice Devices[PadSlotCount];
static bool VariableReported;

static bool SameText(const char* a, size_t n, const char* b) {
    return strlen(b) == n && strncasecmp(a, b, n) == 0;
}

static bool ContainsText(const char* haystack, const char* needle) {
    size_t n = strlen(needle);
    for (const char* p = haystack; *p; p++) {
        if (strncasecmp(p, needle, n) == 0) return true;
    }
    return false;
}

static bool ReadNumber(const char*& p, const char* end, int limit, int* value) {
    if (p == end || !isdigit((unsigned char)*p)) return false;
    int v = 0;
    while (p < end && isdigit((unsigned char)*p)) {
        v = v * 10 + (*p++ - '0');
        if (v >= limit) return false;
    }
    *value = v;
    return true;
}

// "aN", "+aN", "-aN", "bN", "hN.up" (and down, left, right) or "none".
static bool ParseSource(const char* p, const char* end, PadSource* source) {
    PadSource s = {};
    if (SameText(p, end - p, "none")) {
        *source = s;
        return true;
    }
    int sign = 0, index;
    if (p < end && (*p == '+' || *p == '-')) sign = *p++ == '+' ? 1 : -1;
    if (p == end) return false;
    char kind = (char)tolower((unsigned char)*p++);
    if (kind == 'a') {
        if (!ReadNumber(p, end, JoystickMaxAxes, &index)) return false;
        s.mode = (signed char)sign;
    } else if (kind == 'b' && sign == 0) {
        if (!ReadNumber(p, end, JoystickMaxButtons, &index)) return false;
    } else if (kind == 'h' && sign == 0) {
        if (!ReadNumber(p, end, JoystickMaxHats, &index)) return false;
        if (p < end) {  // one direction; without one, the whole hat (a d-pad)
            if (*p++ != '.') return false;
            for (const auto& d : HatDirections) {
                if (SameText(p, end - p, d.name)) s.mode = (signed char)d.bit;
            }
            if (s.mode == 0) return false;
            p = end;
        }
    } else {
        return false;
    }
    if (p != end) return false;
    s.kind = kind;
    s.index = (signed char)index;
    *source = s;
    return true;
}

// One "role=source" entry, or a layout's name; false when it cannot be read.
static bool ApplyEntry(const char* p, const char* end, PadLayout* layout) {
    const char* equals = (const char*)memchr(p, '=', end - p);
    if (!equals) {
        for (const NamedLayout& n : LayoutNames) {
            if (SameText(p, end - p, n.name)) {
                *layout = PadLayout{};
                return ParsePadLayout(n.text, layout, nullptr);
            }
        }
        return false;
    }
    PadSource source;
    if (!ParseSource(equals + 1, end, &source)) return false;
    size_t roleLength = equals - p;
    bool wholeHat = source.kind == 'h' && source.mode == 0;
    if (SameText(p, roleLength, "dpad")) {
        if (!wholeHat) return false;
        for (int i = 0; i < 4; i++) layout->buttons[PadUp + i] = {'h', source.index, (signed char)HatDirections[i].bit};
        return true;
    }
    if (wholeHat) return false;
    for (int i = 0; i < 4; i++) {
        if (!SameText(p, roleLength, StickRoles[i])) continue;
        if (source.kind != 'a' && source.kind != 0) return false;  // a stick needs an axis
        layout->sticks[i] = source;
        return true;
    }
    for (int i = 0; i < PadButtonCount; i++) {
        if (!SameText(p, roleLength, ButtonRoles[i])) continue;
        layout->buttons[i] = source;
        return true;
    }
    return false;
}

bool ParsePadLayout(const char* text, PadLayout* layout, std::string* ignored) {
    bool whole = true;
    std::string compact;  // spaces mean nothing in a layout
    for (const char* c = text; *c; c++) {
        if (!isspace((unsigned char)*c)) compact += *c;
    }
    const char* p = compact.c_str();
    while (*p) {
        while (*p == ',') p++;
        const char* end = p;
        while (*end && *end != ',') end++;
        if (end > p && !ApplyEntry(p, end, layout)) {
            whole = false;
            if (ignored) {
                if (!ignored->empty()) *ignored += ' ';
                ignored->append(p, end - p);
            }
        }
        p = end;
    }
    return whole;
}

static std::string SourceText(const char* role, const PadSource& s) {
    char text[32];
    if (s.kind == 'h') {
        const char* direction = "";
        for (const auto& d : HatDirections) {
            if (d.bit == s.mode) direction = d.name;
        }
        snprintf(text, sizeof text, "%s=h%d.%s", role, s.index, direction);
    } else {
        const char* sign = s.kind == 'a' && s.mode ? (s.mode > 0 ? "+" : "-") : "";
        snprintf(text, sizeof text, "%s=%s%c%d", role, sign, s.kind, s.index);
    }
    return text;
}

static bool FitSource(const char* role, PadSource* s, int axes, int buttons, int hats, std::string* ignored) {
    int limit = s->kind == 'a' ? axes : s->kind == 'b' ? buttons : s->kind == 'h' ? hats : 0;
    if (s->kind == 0 || s->index < limit) return true;
    if (ignored) {
        if (!ignored->empty()) *ignored += ' ';
        *ignored += SourceText(role, *s);
    }
    *s = PadSource{};
    return false;
}

bool FitPadLayout(PadLayout* layout, int axes, int buttons, int hats, std::string* ignored) {
    bool whole = true;
    for (int i = 0; i < 4; i++) whole &= FitSource(StickRoles[i], &layout->sticks[i], axes, buttons, hats, ignored);
    for (int i = 0; i < PadButtonCount; i++)
        whole &= FitSource(ButtonRoles[i], &layout->buttons[i], axes, buttons, hats, ignored);
    return whole;
}

// sdl12-compat (it calls itself 1.2.50 and later) shows every pad in one arrangement when asked.
static bool CompatStandardPads() {
    const char* wanted = getenv("SDL12COMPAT_USE_GAME_CONTROLLERS");
    const SDL_version* linked = SDL_Linked_Version();
    return wanted && strcmp(wanted, "1") == 0 && linked && linked->patch >= 50;
}

PadLayout PadLayoutForName(const char* name) {
    const char* text = XboxLayout;
    for (const NamedLayout& n : DeviceNames) {
        if (name && ContainsText(name, n.name)) {
            text = n.text;
            break;
        }
    }
    PadLayout layout = {};
    ParsePadLayout(text, &layout, nullptr);
    return layout;
}

// The table's layout (or sdl12-compat's) with the player's variable over it.
static PadLayout ChooseLayout(int device, const char* name) {
    PadLayout layout = PadLayoutForName(name);
    if (CompatStandardPads()) {
        layout = PadLayout{};
        ParsePadLayout(StandardLayout, &layout, nullptr);
    }
    const char* variable = getenv("QUORB_PAD_LAYOUT");
    std::string ignored;
    if (variable && !ParsePadLayout(variable, &layout, &ignored) && !VariableReported) {
        VariableReported = true;
        fprintf(stderr, "quorb: QUORB_PAD_LAYOUT: ignoring what cannot be read: %s (pad %d)\n", ignored.c_str(),
                device);
    }
    return layout;
}

void UseJoystickLayout(int device, const PadLayout& layout) {
    if (device < 0 || device >= PadSlotCount) return;
    Devices[device] = JoystickDevice{};
    Devices[device].layout = layout;
    Devices[device].hasLayout = true;
    Devices[device].active = true;
}

void ResetJoysticks() {
    for (JoystickDevice& d : Devices) d = JoystickDevice{};
    VariableReported = false;
}

void OpenJoysticks() {
#if !SDL_JOYSTICK_DISABLED
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return;
    int count = SDL_NumJoysticks();
    if (count > PadSlotCount)
        fprintf(stderr, "quorb: %d pads found; only the first %d are used\n", count, PadSlotCount);
    for (int i = 0; i < count && i < PadSlotCount; i++) {
        const char* name = SDL_JoystickName(i);
        SDL_Joystick* joystick = SDL_JoystickOpen(i);
        if (!joystick) {
            fprintf(stderr, "quorb: pad %d (%s) cannot be opened: %s\n", i, name ? name : "?", SDL_GetError());
            continue;
        }
        PadLayout layout = ChooseLayout(i, name);
        int axes = SDL_JoystickNumAxes(joystick), buttons = SDL_JoystickNumButtons(joystick);
        int hats = SDL_JoystickNumHats(joystick);
        std::string ignored;
        if (!FitPadLayout(&layout, axes, buttons, hats, &ignored))
            fprintf(stderr, "quorb: pad %d (%s) has %d axes, %d buttons and %d hats; ignoring %s\n", i,
                    name ? name : "?", axes, buttons, hats, ignored.c_str());
        UseJoystickLayout(i, layout);
        Devices[i].active = true;
    }
    SDL_JoystickEventState(SDL_ENABLE);
#endif
}

static float AxisValue(const JoystickDevice& d, int index) {
    float v = d.axes[index] / 32767.0f;
    return v < -1 ? -1 : v;
}

// How far a source is pushed or pulled, 0 to 1, for a button or a trigger.
static float Travel(const JoystickDevice& d, const PadSource& s) {
    switch (s.kind) {
    case 'b': return ((d.buttons | d.pressedNow) >> s.index) & 1 ? 1.0f : 0.0f;
    case 'h': return d.hats[s.index] & s.mode ? 1.0f : 0.0f;
    case 'a': {
        if (!(d.axesSeen >> s.index & 1)) return 0;
        float v = AxisValue(d, s.index);
        if (s.mode > 0) return v > 0 ? v : 0;
        if (s.mode < 0) return v < 0 ? -v : 0;
        return (v + 1) / 2;
    }
    default: return 0;
    }
}

static PadReading ReadingOf(const JoystickDevice& d) {
    PadReading r = {};
    for (int i = 0; i < 4; i++) {
        const PadSource& s = d.layout.sticks[i];
        if (s.kind == 'a') r.axes[i] = s.mode < 0 ? -AxisValue(d, s.index) : AxisValue(d, s.index);
    }
    for (int i = 0; i < PadButtonCount; i++) {
        if (Travel(d, d.layout.buttons[i]) >= 0.5f) r.buttons |= 1u << i;
    }
    r.leftTrigger = Travel(d, d.layout.buttons[PadLeftTriggerButton]);
    r.rightTrigger = Travel(d, d.layout.buttons[PadRightTriggerButton]);
    return r;
}

static JoystickDevice* DeviceOf(int which) {
    if (which < 0 || which >= PadSlotCount) return nullptr;
    JoystickDevice* d = &Devices[which];
    if (!d->hasLayout) UseJoystickLayout(which, ChooseLayout(which, nullptr));
    d->active = true;
    return d;
}

static void TakeEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_JOYAXISMOTION: {
        JoystickDevice* d = DeviceOf(event.jaxis.which);
        if (!d || event.jaxis.axis >= JoystickMaxAxes) return;
        d->axes[event.jaxis.axis] = event.jaxis.value;
        d->axesSeen |= 1u << event.jaxis.axis;
        break;
    }
    case SDL_JOYHATMOTION: {
        JoystickDevice* d = DeviceOf(event.jhat.which);
        if (d && event.jhat.hat < JoystickMaxHats) d->hats[event.jhat.hat] = event.jhat.value;
        break;
    }
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
        JoystickDevice* d = DeviceOf(event.jbutton.which);
        if (!d || event.jbutton.button >= JoystickMaxButtons) return;
        Uint32 bit = 1u << event.jbutton.button;
        if (event.type == SDL_JOYBUTTONDOWN) {
            d->buttons |= bit;
            d->pressedNow |= bit;
        } else {
            d->buttons &= ~bit;
        }
        break;
    }
    }
}

void TakeJoystickEvents() {
    for (JoystickDevice& d : Devices) d.pressedNow = 0;
    SDL_Event event;
    const Uint32 mask = SDL_JOYAXISMOTIONMASK | SDL_JOYHATMOTIONMASK | SDL_JOYBUTTONDOWNMASK | SDL_JOYBUTTONUPMASK;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, mask) > 0) TakeEvent(event);
    for (int i = 0; i < PadSlotCount; i++) {
        if (Devices[i].active) SetPadReading(i, ReadingOf(Devices[i]));
    }
}

// SDL's joysticks first, then every slot (the page's pads and touch sticks too) folded in.
static void ReadDevices() {
    TakeJoystickEvents();
    ApplyPads();
}

void InstallDevices() {
    DeviceHooks.open = OpenJoysticks;
    DeviceHooks.read = ReadDevices;
}
