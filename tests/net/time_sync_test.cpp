// The stretch of a machine's frames: 2% a frame it is ahead by both machines' estimates, never
// more than 10%, and none at all for the machine behind.
#include <gtest/gtest.h>

#include "net/time_sync.h"

namespace rvx::net {
namespace {

TEST(TimeSync, OnlyTheMachineAheadStretchesTwoPercentAFrameUpToTen) {
    struct Case {
        int localFrame, remoteFrame;
        double remoteAdvantage;
        double stretch;
    };
    const Case cases[] = {
        {104, 100, -4, 1.08},
        {103, 100, -1, 1.04},
        {130, 100, -30, 1.10},
        {100, 104, 4, 1.00},
        {100, 100, 0, 1.00},
    };
    for (const Case& c : cases) {
        TimeSync sync;
        sync.remoteFrameSeen(c.remoteFrame, c.localFrame, 0, 70);
        sync.remoteAdvantageSeen(c.remoteAdvantage);
        EXPECT_NEAR(sync.stretch(), c.stretch, 1e-9) << c.localFrame << " against " << c.remoteFrame;
    }
}

}  // namespace
}  // namespace rvx::net
