// The held-key table by PC set-1 scancode, key names as scripts write them, and typed characters.
#pragma once

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace rvx {

constexpr int KeyCount = 128;

namespace scancode {
constexpr int escape = 1, one = 2, two = 3, three = 4, four = 5, five = 6;
constexpr int tab = 15, w = 17, enter = 28, a = 30, s = 31, d = 32, h = 35;
constexpr int leftShift = 42, rightShift = 54, space = 57, f10 = 68;
constexpr int up = 72, left = 75, right = 77, down = 80;
}  // namespace scancode

struct KeyTable {
    std::array<bool, KeyCount> held{};
    // Characters of keys that went down, read by the text console once the kit is closed.
    std::deque<int> typed;
    bool collectTyped = false;

    // The one place a key changes state, so every backend treats typed characters alike.
    void set(int code, bool down);

    // A computer player holds a key: until it gives the key back, what people and scripts do with
    // that key is remembered but not seen. Its holds type no characters.
    void takeOver(int code, bool down);
    // Every key taken over shows again what people and scripts hold on it.
    void giveBack();

private:
    std::array<bool, KeyCount> peopleHeld_{};
    std::array<bool, KeyCount> takenOver_{};
};

// "esc", "enter", "a", "f10", ... or a decimal scancode 0-127.
std::optional<int> scancodeFromName(std::string_view name);
// The script name of a scancode: a name where there is one, otherwise the decimal number.
std::string nameOfScancode(int code);
// The character a key gives on the text console (Enter 13), or 0 for none.
int characterOfScancode(int code);

}  // namespace rvx
