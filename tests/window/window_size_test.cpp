// The window's size from the desktop's usable area: the largest whole multiple of 320x240 that
// fits, with room for a window manager's frame, and a --scale that does not fit lowered.
#include <gtest/gtest.h>

#include "platform/sdl/window_size.h"

namespace rvx {
namespace {

TEST(WindowSize, TheLargestMultipleThatFitsOrTheOneAskedFor) {
    struct Case {
        int requested;
        int width, height;
        bool windowManager;
        int scale;
        bool lowered;
    };
    const Case cases[] = {
        {0, 1920, 1040, true, 4, false},   // a full HD desktop with a panel
        {0, 1366, 740, true, 2, false},    // a small laptop: 720 and a title bar do not fit in 740
        {0, 1024, 768, false, 3, false},   // a bare X server: no frame to allow for
        {0, 1024, 768, true, 3, false},    // 720 and 40 for the frame: just
        {0, 3840, 2120, true, 8, false},   // width and height each limit: 12 across, 8 down
        {0, 2560, 1080, true, 4, false},
        {0, 300, 200, true, 1, false},     // smaller than one multiple: still 1
        {0, 1080, 1880, true, 3, false},   // a portrait desktop: the width limits
        {0, 0, 0, true, 3, false},         // bounds unknown
        {3, 1920, 1040, true, 3, false},   // asked for, and it fits
        {4, 1280, 1000, true, 4, false},   // asked for, and it just fits: 960 and the frame in 1000
        {5, 1280, 1024, false, 4, true},   // too large: the largest that fits
        {2, 300, 200, true, 1, true},
        {9, 0, 0, true, 9, false},         // bounds unknown: as asked
    };
    for (const Case& c : cases) {
        const WindowScale chosen = chooseWindowScale(c.requested, c.width, c.height, c.windowManager);
        EXPECT_EQ(chosen.scale, c.scale) << c.requested << " on " << c.width << "x" << c.height;
        EXPECT_EQ(!chosen.notice.empty(), c.lowered) << c.requested << " on " << c.width << "x" << c.height;
    }
    EXPECT_EQ(chooseWindowScale(5, 1920, 1040, true).notice,
              "rotorvex: --scale 5 does not fit the desktop's 1920x1040; the window opens at 4 times 320x240 "
              "(1280x960)");
}

}  // namespace
}  // namespace rvx
