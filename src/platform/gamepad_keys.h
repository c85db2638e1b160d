// Two gamepads as the two players' keys: the first pad plugged in plays player 1, the second
// player 2; their directions, fire and Start reach the game through the same key staging as the
// keyboard. The window (SDL's game controllers) and the page (the browser's gamepads) feed it.
#pragma once

#include <array>
#include <vector>

#include "platform/key_staging.h"

namespace rvx {

// What a pad does, already told apart from the controller's own buttons and axes.
enum class PadControl { up, down, left, right, fire, start };
enum class PadStick { x, y };

class GamepadKeys {
public:
    explicit GamepadKeys(KeyStaging& staging) : staging_(staging) {}

    // A pad came (or was there at start-up): it takes the first free player, or waits for one.
    void connect(int padId);
    // Its held keys go up, and a waiting pad takes its player.
    void disconnect(int padId);
    // 1 or 2, or 0 for a pad that waits for a player (or is unknown).
    int playerOf(int padId) const;

    // The d-pad, the south button (fire) and Start.
    void button(int padId, PadControl control, bool down);
    // The left stick, -32768 (left, up) to 32767 (right, down).
    void stick(int padId, PadStick axis, int value);

    // The staging forgot every held key (the window lost the keyboard): pads start afresh.
    void forgetHeld();

private:
    static constexpr int ControlCount = 6;
    struct Pad {
        int id = 0;
        int player = 0;  // 0 while waiting
        std::array<bool, ControlCount> fromButtons{};
        std::array<bool, ControlCount> fromStick{};
        std::array<bool, ControlCount> fed{};  // what the staging was told
    };

    Pad* find(int padId);
    const Pad* find(int padId) const;
    void feed(Pad& pad);
    void releaseAll(Pad& pad);
    bool playerTaken(int player) const;

    KeyStaging& staging_;
    std::vector<Pad> pads_;  // in the order they came
};

}  // namespace rvx
