#include "net/net_platform.h"

#include <algorithm>

namespace rvx::net {
namespace {

constexpr double ServiceInterval = 0.002;  // seconds

}  // namespace

void NetPlatform::present(const std::uint8_t* layer0, const Palette& palette) {
    if (!inFrame_) inner_.present(layer0, palette);
}

void NetPlatform::sleepUntil(double t) {
    if (inFrame_) return;
    if (!service_) return inner_.sleepUntil(t);
    // Waits are cut into slices with a look at the link between them: acknowledgements go back
    // at once, so the round trip measured is the network's and not the length of a frame.
    for (;;) {
        const double now = inner_.now();
        if (now >= t) return;
        inner_.sleepUntil(std::min(t, now + ServiceInterval));
        service_();
    }
}

double NetPlatform::timeOfDay() { return clock_ ? *clock_ : inner_.timeOfDay(); }

void NetPlatform::pass(Scene scene, KeyTable& keys) {
    scene_ = scene;
    inner_.pass(scene, keys);
    if (service_) service_();
}

void NetPlatform::enterFrame(double timeOfDay) {
    inFrame_ = true;
    clock_ = timeOfDay;
}

void NetPlatform::leaveFrame() {
    inFrame_ = false;
    clock_.reset();
}

}  // namespace rvx::net
