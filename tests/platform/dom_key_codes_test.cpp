// The page's keys (KeyboardEvent.code) as the set-1 scancodes the game's key table uses, the same
// codes the window gives for the same keys.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/keys.h"
#include "platform/web/dom_key_codes.h"

namespace rvx {
namespace {

// Several page keys may share one code: ArrowUp and Numpad8 both give scancode::up, and both Ctrl
// keys give 29, since set 1 tells such pairs apart only by a prefix byte that the table has no
// place for. The two Shifts have codes of their own and must stay distinct.
TEST(DomKeyCodes, ThePlayersAndMenuKeysGiveTheirSetOneCodes) {
    struct Case {
        std::string_view code;
        int setOne;
    };
    // Codes do not always run on in order, so these rows catch a mapping done by arithmetic:
    // counting up from F1 at 59 would give F11 69, not 87.
    const Case cases[] = {
        {"KeyW", scancode::w},          {"KeyA", scancode::a},          {"KeyS", scancode::s},
        {"KeyD", scancode::d},          {"Tab", scancode::tab},         {"KeyQ", 16},
        {"KeyL", 38},                   {"KeyZ", 44},                   {"KeyM", 50},
        {"ArrowUp", scancode::up},      {"ArrowLeft", scancode::left},  {"ArrowRight", scancode::right},
        {"ArrowDown", scancode::down},  {"Numpad8", scancode::up},      {"Numpad4", scancode::left},
        {"Numpad6", scancode::right},   {"Numpad2", scancode::down},    {"Enter", scancode::enter},
        {"NumpadEnter", scancode::enter}, {"Escape", scancode::escape}, {"Space", scancode::space},
        {"Digit1", scancode::one},      {"Digit0", 11},                 {"ShiftLeft", scancode::leftShift},
        {"ShiftRight", scancode::rightShift}, {"ControlLeft", 29},      {"ControlRight", 29},
        {"AltLeft", 56},                {"AltRight", 56},               {"F1", 59},
        {"F10", scancode::f10},         {"F11", 87},                    {"F12", 88},
        {"Minus", 12},                  {"Semicolon", 39},              {"Backquote", 41},
        {"Backslash", 43},              {"Slash", 53},                  {"NumpadDivide", 53},
        {"Home", 71},                   {"PageDown", 81},               {"Delete", 83},
        {"IntlBackslash", 86},          {"Quote", 40},                  {"Numpad5", 76},
    };
    // EXPECT lets the loop go on after a mismatch, and the message names the key that failed.
    for (const Case& c : cases) EXPECT_EQ(setOneScancodeOfDomCode(c.code), c.setOne) << c.code;
}

// Zero can mean "no key" because KeyStaging ignores changes to code 0.
TEST(DomKeyCodes, KeysThePcKeyboardLackedAndOddCodesGiveZero) {
    // The match is exact: wrong case in "keya" or the trailing space in "KeyA " is enough to give
    // zero.
    for (std::string_view code : {"", "MetaLeft", "ContextMenu", "F13", "keya", "KeyA ", "Unidentified"}) {
        EXPECT_EQ(setOneScancodeOfDomCode(code), 0) << "'" << code << "'";
    }
}

}  // namespace
}  // namespace rvx
