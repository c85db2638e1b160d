/*
 * Works out the window's scale from the request and the desktop's usable area, with a notice when
 * the request is lowered.
 */
#include "platform/sdl/window_size.h"

#include <algorithm>

namespace rvx {

WindowScale chooseWindowScale(int requested, int usableWidth, int usableHeight, bool windowManager) {
    const int frame = windowManager ? WindowFrameAllowance : 0;
    // An unknown desktop (no bounds) leaves the request as it is.
    const bool known = usableWidth > 0 && usableHeight > 0;
    // 1920x1040 with a window manager: min(1920 / 320, 1000 / 240) = min(6, 4) = 4. A desktop too
    // small for 1 still gets 1, an unknown one 3.
    const int fitting = known ? std::max(1, std::min(usableWidth / 320, (usableHeight - frame) / 240)) : 3;
    if (requested <= 0) return {fitting, ""};
    if (!known || requested <= fitting) return {requested, ""};
    return {fitting, "rotorvex: --scale " + std::to_string(requested) + " does not fit the desktop's " +
                         std::to_string(usableWidth) + "x" + std::to_string(usableHeight) +
                         "; the window opens at " + std::to_string(fitting) + " times 320x240 (" +
                         std::to_string(fitting * 320) + "x" + std::to_string(fitting * 240) + ")"};
}

}  // namespace rvx
