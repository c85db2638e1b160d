#include "platform/gamepad_keys.h"

#include <algorithm>

namespace rvx {
namespace {

// A stick counts as pushed past this, and as let go again only below the smaller value, so a
// stick resting near the edge does not chatter.
constexpr int StickPressed = 16000;
constexpr int StickReleased = 12000;

// The keys of each player, in the order of PadControl; Start is Escape for both.
constexpr std::array<std::array<int, 6>, 2> PlayerKeys{{
    {scancode::w, scancode::s, scancode::a, scancode::d, scancode::tab, scancode::escape},
    {scancode::up, scancode::down, scancode::left, scancode::right, scancode::enter, scancode::escape},
}};

std::size_t indexOf(PadControl control) { return static_cast<std::size_t>(control); }

// One direction of a stick axis, with hysteresis: sign -1 for left or up, +1 for right or down.
bool pushed(bool was, int value, int sign) {
    const int along = value * sign;
    return was ? along > StickReleased : along >= StickPressed;
}

}  // namespace

GamepadKeys::Pad* GamepadKeys::find(int padId) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& pad) { return pad.id == padId; });
    return it == pads_.end() ? nullptr : &*it;
}

const GamepadKeys::Pad* GamepadKeys::find(int padId) const {
    return const_cast<GamepadKeys*>(this)->find(padId);
}

bool GamepadKeys::playerTaken(int player) const {
    return std::any_of(pads_.begin(), pads_.end(), [&](const Pad& pad) { return pad.player == player; });
}

void GamepadKeys::connect(int padId) {
    if (find(padId)) return;
    Pad pad;
    pad.id = padId;
    for (int player = 1; player <= 2 && pad.player == 0; ++player) {
        if (!playerTaken(player)) pad.player = player;
    }
    pads_.push_back(pad);
}

void GamepadKeys::disconnect(int padId) {
    Pad* pad = find(padId);
    if (!pad) return;
    const int freed = pad->player;
    releaseAll(*pad);
    pads_.erase(pads_.begin() + (pad - pads_.data()));
    if (freed == 0) return;
    // The pad that has waited longest takes the player, with whatever it holds right now.
    for (Pad& waiting : pads_) {
        if (waiting.player != 0) continue;
        waiting.player = freed;
        feed(waiting);
        break;
    }
}

int GamepadKeys::playerOf(int padId) const {
    const Pad* pad = find(padId);
    return pad ? pad->player : 0;
}

void GamepadKeys::button(int padId, PadControl control, bool down) {
    Pad* pad = find(padId);
    if (!pad) return;
    pad->fromButtons[indexOf(control)] = down;
    feed(*pad);
}

void GamepadKeys::stick(int padId, PadStick axis, int value) {
    Pad* pad = find(padId);
    if (!pad) return;
    const PadControl negative = axis == PadStick::x ? PadControl::left : PadControl::up;
    const PadControl positive = axis == PadStick::x ? PadControl::right : PadControl::down;
    bool& towardNegative = pad->fromStick[indexOf(negative)];
    bool& towardPositive = pad->fromStick[indexOf(positive)];
    towardNegative = pushed(towardNegative, value, -1);
    towardPositive = pushed(towardPositive, value, 1);
    feed(*pad);
}

void GamepadKeys::forgetHeld() {
    for (Pad& pad : pads_) {
        pad.fromButtons.fill(false);
        pad.fromStick.fill(false);
        pad.fed.fill(false);
    }
}

// Only changes reach the staging, so a direction held on the d-pad and the stick at once is one
// press, and the keyboard's own presses of the same key are counted apart from the pad's.
void GamepadKeys::feed(Pad& pad) {
    if (pad.player == 0) return;
    const auto& keys = PlayerKeys[static_cast<std::size_t>(pad.player - 1)];
    for (std::size_t i = 0; i < ControlCount; ++i) {
        const bool held = pad.fromButtons[i] || pad.fromStick[i];
        if (held == pad.fed[i]) continue;
        staging_.change(keys[i], held);
        pad.fed[i] = held;
    }
}

void GamepadKeys::releaseAll(Pad& pad) {
    pad.fromButtons.fill(false);
    pad.fromStick.fill(false);
    feed(pad);
}

}  // namespace rvx
