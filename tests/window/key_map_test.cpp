// SDL keys as the PC set-1 scancodes the game's key table uses.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "platform/sdl/set_one_scancodes.h"

namespace rvx {
namespace {

// Checks setOneScancode from two sides: against codes written out by hand, and against
// scancodeFromName, which gives the codes for key names in scripts. Keys without a set-1 code must
// come out as 0, and a last sweep over SDL's whole range keeps every result below KeyCount. The
// tests share no state, so each can run alone.
TEST(KeyMap, SdlScancodesGiveSetOneCodes) {
    struct Case {
        SDL_Scancode sdl;
        int setOne;
    };
    // Several SDL keys may share one code, so the mapping can't be turned round: both Enter keys,
    // both Ctrl keys (29), both Alt keys (56), and keypad 8, 4, 6, 2 with the arrows.
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, scancode::escape}, {SDL_SCANCODE_1, scancode::one},
        {SDL_SCANCODE_0, 11},                    {SDL_SCANCODE_TAB, scancode::tab},
        {SDL_SCANCODE_Q, 16},                    {SDL_SCANCODE_W, scancode::w},
        {SDL_SCANCODE_A, scancode::a},           {SDL_SCANCODE_L, 38},
        {SDL_SCANCODE_Z, 44},                    {SDL_SCANCODE_M, 50},
        {SDL_SCANCODE_RETURN, scancode::enter},  {SDL_SCANCODE_KP_ENTER, scancode::enter},
        {SDL_SCANCODE_LSHIFT, scancode::leftShift}, {SDL_SCANCODE_RSHIFT, scancode::rightShift},
        {SDL_SCANCODE_LCTRL, 29},                {SDL_SCANCODE_RCTRL, 29},
        {SDL_SCANCODE_LALT, 56},                 {SDL_SCANCODE_RALT, 56},
        {SDL_SCANCODE_SPACE, scancode::space},   {SDL_SCANCODE_F1, 59},
        {SDL_SCANCODE_F10, scancode::f10},       {SDL_SCANCODE_F11, 87},
        {SDL_SCANCODE_F12, 88},                  {SDL_SCANCODE_UP, scancode::up},
        {SDL_SCANCODE_LEFT, scancode::left},     {SDL_SCANCODE_RIGHT, scancode::right},
        {SDL_SCANCODE_DOWN, scancode::down},     {SDL_SCANCODE_KP_8, scancode::up},
        {SDL_SCANCODE_KP_4, scancode::left},     {SDL_SCANCODE_KP_6, scancode::right},
        {SDL_SCANCODE_KP_2, scancode::down},     {SDL_SCANCODE_MINUS, 12},
        {SDL_SCANCODE_SEMICOLON, 39},            {SDL_SCANCODE_SLASH, 53},
        {SDL_SCANCODE_COMMA, 51},                {SDL_SCANCODE_PERIOD, 52},
        {SDL_SCANCODE_GRAVE, 41},                {SDL_SCANCODE_BACKSLASH, 43},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(setOneScancode(c.sdl), c.setOne) << "SDL scancode " << c.sdl;
    }
}

TEST(KeyMap, KeysThePcKeyboardLackedAndOutOfRangeCodesGiveZero) {
    EXPECT_EQ(setOneScancode(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(setOneScancode(SDL_SCANCODE_LGUI), 0);
    EXPECT_EQ(setOneScancode(SDL_SCANCODE_F13), 0);
    // One past SDL's last scancode: a plain array lookup without a bounds check would read beyond
    // its end here.
    EXPECT_EQ(setOneScancode(static_cast<SDL_Scancode>(SDL_NUM_SCANCODES)), 0);
}

// The window and scripts must agree on every key a script can name.
TEST(KeyMap, AgreesWithTheScriptKeyNames) {
    // The digit 0 stands here by hand because SDL places it after 9, while the character '0' comes
    // before '1'.
    std::vector<std::pair<SDL_Scancode, std::string>> named = {
        {SDL_SCANCODE_ESCAPE, "esc"},    {SDL_SCANCODE_TAB, "tab"},       {SDL_SCANCODE_RETURN, "enter"},
        {SDL_SCANCODE_LSHIFT, "lshift"}, {SDL_SCANCODE_RSHIFT, "rshift"}, {SDL_SCANCODE_SPACE, "space"},
        {SDL_SCANCODE_UP, "up"},         {SDL_SCANCODE_DOWN, "down"},     {SDL_SCANCODE_LEFT, "left"},
        {SDL_SCANCODE_RIGHT, "right"},   {SDL_SCANCODE_0, "0"},
    };
    // SDL numbers the letters alphabetically, set 1 by keyboard row: i = 16 pairs SDL_SCANCODE_Q
    // with "q".
    for (int i = 0; i < 26; ++i) {
        named.emplace_back(static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), std::string(1, char('a' + i)));
    }
    for (int i = 0; i < 9; ++i) {
        named.emplace_back(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i), std::string(1, char('1' + i)));
    }
    // Set 1 has a gap here: i = 10 gives "f11", whose code is 87, not the 69 that counting on from
    // F1's 59 would give.
    for (int i = 0; i < 12; ++i) {
        named.emplace_back(static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i), "f" + std::to_string(i + 1));
    }
    for (const auto& [sdl, name] : named) {
        // Compared as optionals, since an empty one never equals one holding 0: an unknown name
        // can't pass as an unmapped key.
        EXPECT_EQ(std::optional<int>(setOneScancode(sdl)), scancodeFromName(name)) << name;
    }
    for (int sdl = 0; sdl < SDL_NUM_SCANCODES; ++sdl) {
        const int code = setOneScancode(static_cast<SDL_Scancode>(sdl));
        EXPECT_TRUE(code >= 0 && code < KeyCount) << "SDL scancode " << sdl;
    }
}

}  // namespace
}  // namespace rvx
