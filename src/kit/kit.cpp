#include "kit/kit.h"

#include <cmath>

#include "kit/vga_palette.h"
#include "platform/errors.h"

namespace rvx {

Kit::Kit(Platform& platform) : platform_(platform), display_(vgaDefaultPalette()) {
    clockOrigin_ = platform_.now();
}

void Kit::kitInit(int /*offscreenLayers*/, int /*soundChannels*/, int /*soundRate*/) {
    for (Layer& l : layers_) l.fill(0);
    textMode_ = false;
}

void Kit::enterGraphicsMode() {
    display_ = vgaDefaultPalette();
    layers_[0].fill(0);
    textMode_ = false;
    show();
}

// The font is compiled in and has one style: nothing to reset.
void Kit::resetFont() {}

void Kit::kitClose() {
    keyboardInstalled_ = false;
    keys_.held.fill(false);
    // Keys pressed while the kit's handler was installed do not reach the console's buffer.
    keys_.typed.clear();
    keys_.collectTyped = true;
    textMode_ = true;
    console_.clear();
    show();
}

void Kit::copyLayer(int from, int to) {
    layer(to) = layer(from);
    if ((static_cast<unsigned>(to) % LayerCount) == 0) show();
}

void Kit::clearLayer(int n) { layer(n).fill(0); }

void Kit::installKeyboard() { keyboardInstalled_ = true; }

int Kit::keyDown(int code) const {
    if (!keyboardInstalled_ || code < 0 || code >= KeyCount) return 0;
    return keys_.held[code] ? -1 : 0;
}

void Kit::waitKey(int code, Scene scene) {
    if (!keyboardInstalled_) return;
    bool seen = false;
    for (;;) {
        beginPass(scene);
        if (keyDown(code)) {
            seen = true;
        } else if (seen) {
            return;
        }
        waitRetrace(1);
    }
}

void Kit::waitRetrace(int count) {
    if (count < 1) return;
    // Retrace starts lie on a fixed grid from the kit's start; sleeping to absolute grid points
    // keeps the rate from drifting however long each frame's work takes.
    double ticks = std::floor((platform_.now() - clockOrigin_) * RetraceHz + 1e-6);
    platform_.sleepUntil(clockOrigin_ + (ticks + count) / RetraceHz);
    platform_.pumpEvents();
    show();
}

void Kit::beginPass(Scene scene) {
    show();
    platform_.pass(scene, keys_);
}

int Kit::consoleKey() {
    platform_.pumpEvents();
    if (keys_.typed.empty()) return 0;
    int c = keys_.typed.front();
    keys_.typed.pop_front();
    return c;
}

void Kit::endProgram(int exitCode) {
    show();
    throw ProgramEnd{exitCode, ""};
}

void Kit::show() {
    if (textMode_) {
        platform_.presentText(console_.screen());
    } else {
        platform_.present(layers_[0].data(), display_);
    }
}

}  // namespace rvx
