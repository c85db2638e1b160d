// The browser's gamepads as the players' keys, looked at at the start of every pass (the browser
// tells of buttons and sticks only when asked). Pads with the standard mapping: the d-pad, the
// south button (fire), Start and the left stick, as in the window.
#pragma once

#include <vector>

#include "platform/gamepad_keys.h"

namespace rvx {

class WebGamepads {
public:
    explicit WebGamepads(KeyStaging& staging) : keys_(staging) {}

    void poll();
    // The page lost the keyboard, and with it the staged keys.
    void forgetHeld() { keys_.forgetHeld(); }

private:
    GamepadKeys keys_;
    std::vector<bool> connected_;  // by the browser's gamepad index
};

}  // namespace rvx
