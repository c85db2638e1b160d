// How large the window opens: a whole multiple of 320x240, so that every game pixel is a block of
// the same size, as large as the desktop allows.
#pragma once

#include <string>

namespace rvx {

// What a window manager's title bar and frame may take beyond the picture.
constexpr int WindowFrameAllowance = 40;

struct WindowScale {
    int scale = 1;
    std::string notice;  // not empty when the scale asked for was lowered to fit
};

// requested 0: the largest multiple that fits the usable desktop area (at least 1). A requested
// multiple larger than fits is lowered to the largest that does, with a notice saying so. With a
// window manager, its frame must fit too.
WindowScale chooseWindowScale(int requested, int usableWidth, int usableHeight, bool windowManager);

}  // namespace rvx
