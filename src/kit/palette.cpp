// The display palette: single colours, whole palettes, blocking fades and rotation.
#include <algorithm>
#include <cstdint>

#include "kit/kit.h"

namespace rvx {

namespace {

constexpr int ComponentMask = 63;

std::uint8_t component(int value) { return static_cast<std::uint8_t>(value & ComponentMask); }

}  // namespace

void Kit::setColour(int index, int red, int green, int blue) {
    if (index < 0 || index > 255) return;
    display_[3 * index] = component(red);
    display_[3 * index + 1] = component(green);
    display_[3 * index + 2] = component(blue);
}

void Kit::setPalette(const Palette& palette) {
    for (std::size_t i = 0; i < palette.size(); ++i) display_[i] = component(palette[i]);
}

// Every step brings each component one nearer the target, so the fade takes as many retraces
// as the largest difference (at most 63, the target being masked to 6 bits like the display).
void Kit::fadeToPalette(const Palette& target) {
    Palette goal;
    for (std::size_t i = 0; i < target.size(); ++i) goal[i] = component(target[i]);
    while (display_ != goal) {
        for (std::size_t i = 0; i < display_.size(); ++i) {
            if (display_[i] < goal[i]) {
                ++display_[i];
            } else if (display_[i] > goal[i]) {
                --display_[i];
            }
        }
        waitRetrace(1);
    }
}

void Kit::fadeToColour(int red, int green, int blue) {
    Palette goal;
    for (std::size_t i = 0; i < goal.size(); i += 3) {
        goal[i] = component(red);
        goal[i + 1] = component(green);
        goal[i + 2] = component(blue);
    }
    fadeToPalette(goal);
}

// Entries outside 0-255 are left out of the range; a range of fewer than two entries stays.
void Kit::rotatePalette(int first, int last, int direction) {
    first = std::max(first, 0);
    last = std::min(last, 255);
    if (first >= last) return;
    auto begin = display_.begin() + 3 * first;
    auto end = display_.begin() + 3 * (last + 1);
    if (direction == 0) {
        std::rotate(begin, end - 3, end);  // each entry moves one place up, last wraps to first
    } else {
        std::rotate(begin, begin + 3, end);  // each entry moves one place down, first wraps to last
    }
}

}  // namespace rvx
