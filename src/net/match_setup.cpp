/*
 * Derives a match's clock, wrapped at 86400 seconds, and its retraces per frame from the host's
 * setup alone.
 */
#include "net/match_setup.h"

#include <cmath>

#include "view/frame_pacing.h"

namespace rvx::net {

double netTimeOfDay(double startTime, int frame) {
    return std::fmod(startTime + static_cast<double>(frame) / RetraceHz, 86400.0);
}

int speedOf(const Settings& settings) {
    const int waits = retraceWaits(settings);
    return waits > 0 ? waits : 1;
}

}  // namespace rvx::net
