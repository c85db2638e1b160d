#include "view/frame_pacing.h"

#include <algorithm>

namespace rvx {
namespace {

// The largest count the options screen offers; only a hand-edited file holds more.
constexpr int MostRetraceWaits = 7;

}  // namespace

int retraceWaits(const Settings& settings) {
    if (!settings.waitVBlank || settings.vblankCount <= 0) return 0;
    return std::min(settings.vblankCount, MostRetraceWaits);
}

void waitRetraceAsSet(Kit& kit, const Settings& settings) {
    const int waits = retraceWaits(settings);
    if (waits > 0) kit.waitRetrace(waits);
}

}  // namespace rvx
