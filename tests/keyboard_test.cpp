// Keys by their place on the player's keyboard: the keys at W, A, S, D walk on every layout
// where the platform tells the place, the letters do where it does not, and a key bound in the
// settings takes its action's place. All of it lands in the key states the game and its
// replays read, under the same entries as ever.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/input.h"
#include "shell/keyboard.h"
#include "test_support.h"

namespace {

struct KeyEvent {
    int sym;
    int scancode;  // 0: the platform tells no place
};

void PushPlacedKey(Uint8 type, const KeyEvent& key) {
    SDL_Event event = {};
    event.type = event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = (SDLKey)key.sym;
    event.key.keysym.scancode = (Uint8)key.scancode;
    SDL_PushEvent(&event);
}

// The entries of KeyState that are down, in order.
std::vector<int> KeysDown() {
    std::vector<int> down;
    for (int i = 0; i < 500; i++) {
        if (KeyState[i] != Up) down.push_back(i);
    }
    return down;
}

std::string Show(const std::vector<int>& keys) {
    std::string text;
    for (int key : keys) text += std::to_string(key) + " ";
    return text;
}

Settings Bound(int action, int sym) {
    Settings settings = UnsetSettings();
    if (action >= 0) settings.keys[action] = sym;
    return settings;
}

// X key codes of a French AZERTY keyboard for the letters at US W, A, S, D, Q, Z.
const KeyEvent AzertyZ = {'z', 25}, AzertyQ = {'q', 38}, AzertyS = {'s', 39}, AzertyD = {'d', 40};
const KeyEvent AzertyA = {'a', 24}, AzertyW = {'w', 52};

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { OpenTestScreen(); }
};

TEST_F(KeyboardTest, EachKeySetsTheEntryOfItsPlaceOrItsLetter) {
    const char* x = "x11";
    struct Case {
        const char* what;
        const char* driver;
        Settings settings;
        KeyEvent key;
        std::vector<int> down;  // the entries the key holds down
    } cases[] = {
        {"US W under X", x, Bound(-1, 0), {'w', 25}, {'w'}},
        {"AZERTY Z, at W's place, walks up", x, Bound(-1, 0), AzertyZ, {'w'}},
        {"AZERTY Q, at A's place, walks left", x, Bound(-1, 0), AzertyQ, {'a'}},
        {"AZERTY S", x, Bound(-1, 0), AzertyS, {'s'}},
        {"AZERTY D", x, Bound(-1, 0), AzertyD, {'d'}},
        {"AZERTY A, at Q's place, does not walk", x, Bound(-1, 0), AzertyA, {}},
        {"AZERTY W, at Z's place, does not walk", x, Bound(-1, 0), AzertyW, {}},
        {"Windows: Z at W's scan code", "windib", Bound(-1, 0), {'z', 0x11}, {'w'}},
        {"Windows: Q at A's scan code", "directx", Bound(-1, 0), {'q', 0x1E}, {'a'}},
        {"the page's places are X's", "web", Bound(-1, 0), AzertyZ, {'w'}},
        {"a driver that tells nothing: the letter", "dummy", Bound(-1, 0), AzertyZ, {'z'}},
        {"no place given: the letter", x, Bound(-1, 0), {'w', 0}, {'w'}},
        {"arrows as ever (sdl12-compat gives them no place)", x, Bound(-1, 0), {SDLK_LEFT, 0}, {SDLK_LEFT}},
        {"arrows with a place", x, Bound(-1, 0), {SDLK_UP, 111}, {SDLK_UP}},
        {"Escape", x, Bound(-1, 0), {SDLK_ESCAPE, 9}, {SDLK_ESCAPE}},
        {"a bound key walks", x, Bound(ActionUp, 'i'), {'i', 31}, {'w'}},
        {"the key at W's place gives up walking to it (US)", x, Bound(ActionUp, 'i'), {'w', 25}, {}},
        {"the key at W's place gives up walking to it (AZERTY)", x, Bound(ActionUp, 'i'), AzertyZ, {'z'}},
        {"the other places still walk", x, Bound(ActionUp, 'i'), AzertyQ, {'a'}},
        {"a letter bound: AZERTY's W walks left", x, Bound(ActionLeft, 'w'), AzertyW, {'a'}},
        {"a bound pause", x, Bound(ActionPause, 'p'), {'p', 33}, {SDLK_ESCAPE}},
        {"Escape gives up pausing", x, Bound(ActionPause, 'p'), {SDLK_ESCAPE, 9}, {}},
        {"a bound mute", x, Bound(ActionMute, SDLK_F5), {SDLK_F5, 71}, {SDLK_m}},
        {"a binding without a place", "dummy", Bound(ActionDown, SDLK_KP2), {SDLK_KP2, 0}, {'s'}},
    };
    for (const Case& c : cases) {
        memset(KeyState, 0, sizeof KeyState);
        ChooseKeyPlaces(c.driver);
        BindKeys(c.settings);
        PushPlacedKey(SDL_KEYDOWN, c.key);
        SampleInput();
        EXPECT_EQ(Show(KeysDown()), Show(c.down)) << c.what;
        PushPlacedKey(SDL_KEYUP, c.key);
        SampleInput();
        EXPECT_EQ(Show(KeysDown()), "") << c.what << ": not let go";
    }
}

// Z, Q, S, D held together on AZERTY hold the four walking keys, each let go by its own key.
TEST_F(KeyboardTest, AzertyHoldsTheFourWalkingKeysTogether) {
    ChooseKeyPlaces("x11");
    BindKeys(UnsetSettings());
    for (const KeyEvent& key : {AzertyZ, AzertyQ, AzertyS, AzertyD}) PushPlacedKey(SDL_KEYDOWN, key);
    SampleInput();
    EXPECT_EQ(Show(KeysDown()), Show({'a', 'd', 's', 'w'}));
    EXPECT_EQ(KeyState['w'], Pressed);
    PushPlacedKey(SDL_KEYUP, AzertyQ);
    SampleInput();
    EXPECT_EQ(Show(KeysDown()), Show({'d', 's', 'w'}));
    EXPECT_EQ(KeyState['w'], Held);
}

}  // namespace
