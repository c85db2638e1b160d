/*
 * Polls the browser's gamepads and reports them to keys_ as connections, buttons and stick
 * positions. Each poll takes a fresh sample and compares it with connected_, so a connect or
 * disconnect is told once per change. WebPlatform::pass polls before it applies the staged keys,
 * and does not poll during a replay.
 */
#include "platform/web/web_gamepads.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace rvx {
namespace {

// The standard mapping's buttons for what a pad does.
constexpr std::pair<int, PadControl> StandardButtons[] = {
    {12, PadControl::up}, {13, PadControl::down}, {14, PadControl::left},
    {15, PadControl::right}, {0, PadControl::fire}, {9, PadControl::start},
};

// A stick axis of -1 to 1 in the range SDL gives, -32768 to 32767.
int stickValue(double axis) {
    // std::clamp lets NaN through, and rounding it has no defined result, so such a reading counts
    // as centred.
    if (!std::isfinite(axis)) return 0;
    // 1.0 gives 32767 and -1.0 gives -32767; -32768 never comes out.
    return static_cast<int>(std::lround(std::clamp(axis, -1.0, 1.0) * 32767));
}

}  // namespace

void WebGamepads::poll() {
    // The count and states read below come from this sample, so it has to be taken first.
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    const int count = std::max(emscripten_get_num_gamepads(), 0);
    // The list never shrinks: if count falls from 2 to 1, index 1 is still visited and
    // disconnected.
    if (static_cast<int>(connected_.size()) < count) connected_.resize(static_cast<std::size_t>(count), false);
    for (int index = 0; index < static_cast<int>(connected_.size()); ++index) {
        EmscriptenGamepadEvent pad{};
        const bool there = index < count && emscripten_get_gamepad_status(index, &pad) == EMSCRIPTEN_RESULT_SUCCESS &&
                           pad.connected && std::strcmp(pad.mapping, "standard") == 0;
        if (!there) {
            if (connected_[index]) keys_.disconnect(index);
            connected_[index] = false;
            continue;
        }
        if (!connected_[index]) keys_.connect(index);
        connected_[index] = true;
        for (const auto& [button, control] : StandardButtons) {
            keys_.button(index, control, button < pad.numButtons && pad.digitalButton[button]);
        }
        if (pad.numAxes >= 2) {
            keys_.stick(index, PadStick::x, stickValue(pad.axis[0]));
            keys_.stick(index, PadStick::y, stickValue(pad.axis[1]));
        }
    }
}

}  // namespace rvx
