// Gamepads as the players' keys: which pad plays whom, what each control holds, the stick's
// hysteresis, hot-plugging; and SDL's own game controllers (virtual ones) through the backend's
// pad handling into the held-key table.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gamepad_keys.h"
#include "platform/sdl/gamepads.h"

namespace rvx {
namespace {

// The held keys after a pass, as names.
std::vector<std::string> heldAfterPass(KeyStaging& staging, KeyTable& keys) {
    staging.applyTo(keys);
    std::vector<std::string> held;
    for (int code = 0; code < KeyCount; ++code) {
        if (keys.held[code]) held.push_back(nameOfScancode(code));
    }
    return held;
}

using Names = std::vector<std::string>;

TEST(GamepadKeys, EachControlHoldsItsPlayersKey) {
    struct Case {
        int pad;  // first or second pad plugged in
        PadControl control;
        Names held;
    };
    const Case cases[] = {
        {1, PadControl::up, {"w"}},      {1, PadControl::down, {"s"}},     {1, PadControl::left, {"a"}},
        {1, PadControl::right, {"d"}},   {1, PadControl::fire, {"tab"}},   {1, PadControl::start, {"esc"}},
        {2, PadControl::up, {"up"}},     {2, PadControl::down, {"down"}},  {2, PadControl::left, {"left"}},
        {2, PadControl::right, {"right"}}, {2, PadControl::fire, {"enter"}}, {2, PadControl::start, {"esc"}},
    };
    for (const Case& c : cases) {
        KeyStaging staging;
        KeyTable keys;
        GamepadKeys pads(staging);
        pads.connect(10);
        pads.connect(20);
        const int pad = c.pad == 1 ? 10 : 20;
        pads.button(pad, c.control, true);
        EXPECT_EQ(heldAfterPass(staging, keys), c.held) << "pad " << c.pad;
        pads.button(pad, c.control, false);
        EXPECT_EQ(heldAfterPass(staging, keys), Names{}) << "pad " << c.pad;
    }
}

TEST(GamepadKeys, TheStickPressesPastAThresholdAndLetsGoOnlyWellBelowIt) {
    KeyStaging staging;
    KeyTable keys;
    GamepadKeys pads(staging);
    pads.connect(1);
    struct Step {
        PadStick axis;
        int value;
        Names held;
    };
    const Step steps[] = {
        {PadStick::x, -15999, {}},          // resting near the middle
        {PadStick::x, -16000, {"a"}},       // pushed left
        {PadStick::x, -12001, {"a"}},       // eased back, still held
        {PadStick::x, -12000, {}},          // let go
        {PadStick::x, 32767, {"d"}},        // right
        {PadStick::y, -32768, {"w", "d"}},  // and up: a diagonal
        {PadStick::x, 0, {"w"}},
        {PadStick::y, 20000, {"s"}},        // straight through to down
        {PadStick::y, 0, {}},
    };
    for (const Step& step : steps) {
        pads.stick(1, step.axis, step.value);
        EXPECT_EQ(heldAfterPass(staging, keys), step.held) << "stick at " << step.value;
    }
}

// The d-pad, the stick and the keyboard all hold one key: it goes up only when the last lets go.
TEST(GamepadKeys, DpadStickAndKeyboardHoldTheSameKeyTogether) {
    KeyStaging staging;
    KeyTable keys;
    GamepadKeys pads(staging);
    pads.connect(1);
    pads.button(1, PadControl::left, true);
    pads.stick(1, PadStick::x, -30000);
    staging.change(scancode::a, true);
    EXPECT_EQ(heldAfterPass(staging, keys), Names{"a"});
    pads.button(1, PadControl::left, false);
    EXPECT_EQ(heldAfterPass(staging, keys), Names{"a"});
    pads.stick(1, PadStick::x, 0);
    EXPECT_EQ(heldAfterPass(staging, keys), Names{"a"});
    staging.change(scancode::a, false);
    EXPECT_EQ(heldAfterPass(staging, keys), Names{});
}

TEST(GamepadKeys, HotPlugKeepsPlayersAndHandsAFreedPlayerToAWaitingPad) {
    KeyStaging staging;
    KeyTable keys;
    GamepadKeys pads(staging);
    pads.connect(7);
    pads.connect(8);
    pads.connect(9);  // a third pad waits
    EXPECT_EQ(pads.playerOf(7), 1);
    EXPECT_EQ(pads.playerOf(8), 2);
    EXPECT_EQ(pads.playerOf(9), 0);
    pads.button(9, PadControl::fire, true);
    pads.button(7, PadControl::fire, true);
    EXPECT_EQ(heldAfterPass(staging, keys), Names{"tab"}) << "the waiting pad plays no one";

    // Player 1's pad is pulled out while firing: the key goes up, the waiting pad (still holding
    // its fire button) takes player 1, and player 2 keeps his pad.
    pads.disconnect(7);
    EXPECT_EQ(pads.playerOf(9), 1);
    EXPECT_EQ(pads.playerOf(8), 2);
    EXPECT_EQ(heldAfterPass(staging, keys), Names{"tab"});
    pads.button(9, PadControl::fire, false);
    EXPECT_EQ(heldAfterPass(staging, keys), Names{});

    // Player 2's pad goes and comes back: with player 1 taken it plays player 2 again.
    pads.disconnect(8);
    pads.connect(8);
    EXPECT_EQ(pads.playerOf(8), 2);
    pads.connect(8);
    EXPECT_EQ(pads.playerOf(8), 2) << "a pad announced twice is one pad";
}

// After the window lost the keyboard the staging holds nothing, and pads start from nothing too.
TEST(GamepadKeys, AfterFocusLossAButtonStillDownCountsFromItsNextPress) {
    KeyStaging staging;
    KeyTable keys;
    GamepadKeys pads(staging);
    pads.connect(1);
    pads.button(1, PadControl::up, true);
    EXPECT_EQ(heldAfterPass(staging, keys), Names{"w"});
    staging.releaseAll();
    pads.forgetHeld();
    EXPECT_EQ(heldAfterPass(staging, keys), Names{});
    pads.button(1, PadControl::up, false);
    EXPECT_EQ(heldAfterPass(staging, keys), Names{});
    pads.button(1, PadControl::up, true);
    EXPECT_EQ(heldAfterPass(staging, keys), Names{"w"});
}

// SDL's virtual game controllers need no device and no display.
class VirtualPads : public testing::Test {
protected:
    void SetUp() override {
        if (!pads_.start()) GTEST_SKIP() << "no game controller support: " << SDL_GetError();
    }
    void TearDown() override {
        for (int index : attached_) SDL_JoystickDetachVirtual(index);
        pump();
        pads_.stop();
    }

    // A pad plugged in; the joystick handle to move its buttons and sticks.
    SDL_Joystick* plugIn() {
        SDL_VirtualJoystickDesc description{};
        description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        description.naxes = SDL_CONTROLLER_AXIS_MAX;
        description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        description.name = "test pad";
        const int index = SDL_JoystickAttachVirtualEx(&description);
        EXPECT_GE(index, 0) << SDL_GetError();
        attached_.push_back(index);
        pump();
        SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
        EXPECT_NE(joystick, nullptr) << "the pad was not opened when it was plugged in";
        return joystick;
    }
    void unplug(std::size_t which) {
        SDL_JoystickDetachVirtual(attached_[which]);
        attached_.erase(attached_.begin() + static_cast<long>(which));
        pump();
    }
    void pump() {
        SDL_Event event;
        SDL_PumpEvents();
        while (SDL_PollEvent(&event)) pads_.handle(event);
    }
    Names held() {
        pump();
        return heldAfterPass(staging_, keys_);
    }

    KeyStaging staging_;
    KeyTable keys_;
    Gamepads pads_{staging_};
    std::vector<int> attached_;
};

TEST_F(VirtualPads, ButtonsAndTheLeftStickOfTwoPadsReachTheKeyTable) {
    SDL_Joystick* first = plugIn();
    SDL_Joystick* second = plugIn();
    ASSERT_TRUE(first && second);
    SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_START, 1);
    EXPECT_EQ(held(), (Names{"esc", "tab", "w", "right"}));  // in scancode order

    // Player 1's pad is pulled out: its keys go up, player 2's stay.
    unplug(0);
    EXPECT_EQ(held(), (Names{"esc", "right"}));
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0);
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_START, 0);
    EXPECT_EQ(held(), Names{});

    // A pad plugged in now plays player 1.
    SDL_Joystick* third = plugIn();
    ASSERT_TRUE(third);
    SDL_JoystickSetVirtualButton(third, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    EXPECT_EQ(held(), Names{"a"});
}

TEST_F(VirtualPads, EachButtonHoldsItsKeyAndTheOthersNone) {
    SDL_Joystick* pad = plugIn();
    ASSERT_TRUE(pad);
    struct Case {
        SDL_GameControllerButton button;
        Names held;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {"w"}},    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {"s"}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {"a"}},  {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {"d"}},
        {SDL_CONTROLLER_BUTTON_A, {"tab"}},        {SDL_CONTROLLER_BUTTON_START, {"esc"}},
        {SDL_CONTROLLER_BUTTON_B, {}},             {SDL_CONTROLLER_BUTTON_BACK, {}},
    };
    for (const Case& c : cases) {
        SDL_JoystickSetVirtualButton(pad, c.button, 1);
        EXPECT_EQ(held(), c.held) << SDL_GameControllerGetStringForButton(c.button);
        SDL_JoystickSetVirtualButton(pad, c.button, 0);
        EXPECT_EQ(held(), Names{}) << SDL_GameControllerGetStringForButton(c.button);
    }
}

}  // namespace
}  // namespace rvx
