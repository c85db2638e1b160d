/*
 * Polls an X server for the game's window, works out its place on the screen, and reads its pixels
 * back as 32-bit words to compare and crop. prepareX has to run before a display is opened. The
 * window from findGameWindow goes on to placeOf and pixelsOf; two pictures from pixelsOf go to
 * changedArea, whose result can be handed to cut. Without RVX_BENCH_XTEST just an empty prepareX
 * remains.
 */
#include "window/x_window.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#if RVX_BENCH_XTEST
#include <X11/Xutil.h>
#endif

#include "support/child_run.h"

namespace rvx::window {

#if RVX_BENCH_XTEST

namespace {

// A request that fails (a window gone, not yet mapped) returns nothing instead of ending us.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

void prepareX() {
    XInitThreads();
    // The handler holds for the whole process, so one call covers each connection; Xlib's default
    // one would print the error and exit.
    XSetErrorHandler(ignoreXError);
}

Window findGameWindow(Display* display, double timeoutSeconds) {
    const double until = bench::steadyNow() + timeoutSeconds;
    while (bench::steadyNow() < until) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                if (XFetchName(display, children[i], &name) && name) {
                    XWindowAttributes attributes{};
                    // The ten characters compared are the whole name given, so a longer title that
                    // starts with it matches too. A window not yet viewable is passed over and
                    // looked at again in the next round.
                    if (std::strncmp(name, "Rotorvex 2", 10) == 0 && XGetWindowAttributes(display, children[i], &attributes) &&
                        attributes.map_state == IsViewable) {
                        found = children[i];
                    }
                    XFree(name);
                }
            }
            if (children) XFree(children);
        }
        if (found) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

WindowPlace placeOf(Display* display, Window window) {
    XWindowAttributes attributes{};
    Window child = 0;
    int x = 0, y = 0;
    // The attributes' own x and y count from the parent window, so the window's corner is
    // translated to the root instead.
    if (!window || !XGetWindowAttributes(display, window, &attributes) ||
        !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child)) {
        return {};
    }
    return {x, y, attributes.width, attributes.height, DisplayWidth(display, DefaultScreen(display)),
            DisplayHeight(display, DefaultScreen(display))};
}

WindowPlace windowPlaceOn(const std::string& displayName) {
    XConnection connection(displayName);
    if (!connection.get()) return {};
    return placeOf(connection.get(), findGameWindow(connection.get(), 5));
}

std::vector<std::uint32_t> pixelsOf(Display* display, Window window, const Area& area) {
    XImage* image = XGetImage(display, window, area.x, area.y, static_cast<unsigned>(area.width),
                              static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    std::vector<std::uint32_t> pixels;
    if (!image) return pixels;
    pixels.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
    for (int y = 0; y < area.height; ++y) {
        std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(area.width);
        if (image->bits_per_pixel == 32) {
            // Rows are copied one at a time because bytes_per_line may include padding.
            std::memcpy(row, image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line,
                        static_cast<std::size_t>(area.width) * 4);
        } else {
            for (int x = 0; x < area.width; ++x) row[x] = static_cast<std::uint32_t>(XGetPixel(image, x, y));
        }
    }
    XDestroyImage(image);
    return pixels;
}

// Both pictures must hold width x height words of `within`. With `within` at 10, 20, differences
// at 3, 4 and 7, 9 inside it give the area 13, 24 of 5 x 6; equal pictures give 0 x 0.
Area changedArea(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, const Area& within) {
    int left = within.width, right = -1, top = within.height, bottom = -1;
    for (int y = 0; y < within.height; ++y) {
        for (int x = 0; x < within.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(within.width) + static_cast<std::size_t>(x);
            if (a[i] == b[i]) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    return {within.x + left, within.y + top, right - left + 1, bottom - top + 1};
}

// Both areas count from the same origin: with `whole` at 10, 20 and 100 wide, a part at 13, 24
// starts at index 4 * 100 + 3 = 403.
std::vector<std::uint32_t> cut(const std::vector<std::uint32_t>& picture, const Area& whole, const Area& part) {
    std::vector<std::uint32_t> out;
    for (int y = part.y; y < part.y + part.height; ++y) {
        const auto row = picture.begin() + static_cast<std::ptrdiff_t>(y - whole.y) * whole.width + (part.x - whole.x);
        out.insert(out.end(), row, row + part.width);
    }
    return out;
}

#else

void prepareX() {}

#endif  // RVX_BENCH_XTEST

}  // namespace rvx::window
