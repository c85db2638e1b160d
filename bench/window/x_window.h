// The X side of a run: where the program's window is on its screen, and through libX11 finding
// the window and reading its pixels back (the latency run presses its keys through XTest).
// Without libX11 and libXtst only the window's place is here, always unknown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#if RVX_BENCH_XTEST
#include <X11/Xlib.h>
#endif

namespace rvx::window {

// Where a window is on its screen, as the X server has it; 0 by 0 when unknown.
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    int screenWidth = 0, screenHeight = 0;

    bool onScreen() const { return x >= 0 && y >= 0 && x + width <= screenWidth && y + height <= screenHeight; }
    std::string text() const {
        if (width == 0) return "unknown";
        std::string t = std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" +
                        std::to_string(y);
        if (!onScreen()) {
            t += " (off the edge of the " + std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + " screen)";
        }
        return t;
    }
};

// Xlib ready for connections on several threads at once, and a request that fails (a window
// gone, not yet mapped) returning nothing instead of ending us; nothing without libX11.
void prepareX();

#if RVX_BENCH_XTEST

class XConnection {
public:
    explicit XConnection(const std::string& name) : display_(XOpenDisplay(name.c_str())) {}
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    ~XConnection() {
        if (display_) XCloseDisplay(display_);
    }
    Display* get() const { return display_; }

private:
    Display* display_;
};

// The program's top-level window, once it is mapped (without a window manager it is a child of
// the root), or 0 when it did not appear in time.
Window findGameWindow(Display* display, double timeoutSeconds);

// Where a window is on the display's screen; unknown when the server cannot tell.
WindowPlace placeOf(Display* display, Window window);

// The place of the program's window on a display, found within five seconds; unknown when not.
WindowPlace windowPlaceOn(const std::string& displayName);

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

// The pixels of an area of the window, one 32-bit word each; empty when they cannot be read.
std::vector<std::uint32_t> pixelsOf(Display* display, Window window, const Area& area);

// The smallest area holding every pixel that differs between two pictures of the same area.
Area changedArea(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, const Area& within);

// The pixels of a picture of the area `whole` that lie in the area `part` within it.
std::vector<std::uint32_t> cut(const std::vector<std::uint32_t>& picture, const Area& whole, const Area& part);

#endif  // RVX_BENCH_XTEST

}  // namespace rvx::window
