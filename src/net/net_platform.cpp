#include "net/net_platform.h"

namespace rvx::net {

void NetPlatform::present(const std::uint8_t* layer0, const Palette& palette) {
    if (!inFrame_) inner_.present(layer0, palette);
}

void NetPlatform::sleepUntil(double t) {
    if (!inFrame_) inner_.sleepUntil(t);
}

double NetPlatform::timeOfDay() { return clock_ ? *clock_ : inner_.timeOfDay(); }

void NetPlatform::pass(Scene scene, KeyTable& keys) {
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
