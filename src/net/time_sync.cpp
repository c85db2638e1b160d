/*
 * Turns the other machine's frame numbers into a smoothed lead and a frame-period factor.
 */
#include "net/time_sync.h"

#include <algorithm>

namespace rvx::net {
namespace {

constexpr double Smoothing = 0.1;
constexpr double StretchPerFrame = 0.02;
constexpr double MostStretch = 0.10;

}  // namespace

void TimeSync::remoteFrameSeen(int remoteFrame, int localFrame, double roundTripSeconds, double framesPerSecond) {
    // With a 0.1 s round trip at 20 frames per second, a message from frame 100 puts the other
    // machine at 101.
    const double remoteNow = remoteFrame + roundTripSeconds / 2 * framesPerSecond;
    const double sample = localFrame - remoteNow;
    advantage_ = seen_ ? advantage_ + Smoothing * (sample - advantage_) : sample;
    seen_ = true;
}

double TimeSync::stretch() const { return 1 + std::clamp(StretchPerFrame * skew(), 0.0, MostStretch); }

}  // namespace rvx::net
