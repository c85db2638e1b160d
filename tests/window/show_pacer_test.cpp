// The window's pace against the display's: the game's 70 frames a second on a 60 Hz display drop
// one frame in seven, evenly, and a display that does not say its rate gets every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/show_pacer.h"

namespace rvx {
namespace {

// The window's thread as it runs: frame n is finished at n / 70.086 s; the thread wakes when the
// newest frame may be shown, half a millisecond late, and shows the newest finished frame.
// The passes of the frames shown, in order, over `frames` frames.
std::vector<long> shownFrames(double refreshHz, long frames) {
    ShowPacer pacer;
    pacer.setRefreshInterval(refreshHz > 0 ? 1 / refreshHz : 0);
    const double wakeLate = 0.0005;
    std::vector<long> shown;
    long newestShown = -1;
    for (long frame = 0; frame < frames;) {
        const double finished = static_cast<double>(frame) / RetraceHz;
        const double t = std::max(finished, pacer.nextShowAt()) + wakeLate;
        // Every frame finished by then: the newest is shown, those before it never are.
        long newest = frame;
        while (static_cast<double>(newest + 1) / RetraceHz <= t && newest + 1 < frames) ++newest;
        if (newest > newestShown) {
            shown.push_back(newest);
            newestShown = newest;
            pacer.shownAt(t);
        }
        frame = newest + 1;
    }
    return shown;
}

TEST(ShowPacer, SeventyFramesOnSixtyHertzDropOneInSevenEvenly) {
    const std::vector<long> shown = shownFrames(60, 7000);  // 100 s of play
    long drops = 0, longestRun = 0, run = 0;
    for (std::size_t i = 1; i < shown.size(); ++i) {
        const long step = shown[i] - shown[i - 1];
        ASSERT_LE(step, 2) << "two frames in a row dropped after frame " << shown[i - 1];
        if (step == 2) {
            ++drops;
            run = 0;
        } else {
            longestRun = std::max(longestRun, ++run);
        }
    }
    // 70.086 frames into 60 refreshes a second: 10.086 of every 70.086 frames are never shown.
    EXPECT_NEAR(static_cast<double>(drops) / 7000, 10.086 / 70.086, 0.005);
    // Evenly: between two drops five or six frames are shown, never a long run and then a burst.
    EXPECT_LE(longestRun, 6);
}

TEST(ShowPacer, ADisplayOfUnknownRateOrFasterThanTheGameShowsEveryFrame) {
    for (const double refreshHz : {0.0, 75.0, 144.0}) {
        const std::vector<long> shown = shownFrames(refreshHz, 700);
        ASSERT_EQ(shown.size(), 700u) << refreshHz << " Hz";
        EXPECT_EQ(shown.back(), 699) << refreshHz << " Hz";
    }
}

// After a picture, the next is due a refresh after the time this one was due only when it came a
// little late; one drawn early (an uncovered window, a screenshot) or a refresh or more late (the
// game's frame came late) starts the beat again from when it was shown.
TEST(ShowPacer, TheBeatIsKeptOnlyThroughAPictureShownOnTime) {
    struct Case {
        const char* what;
        double second;  // the first picture is shown at 1.0, a refresh of 16 ms
        double next;
    };
    const Case cases[] = {
        {"on the dot", 1.016, 1.032},
        {"a little late", 1.019, 1.032},
        {"early", 1.004, 1.020},
        {"most of a refresh late", 1.030, 1.046},
    };
    for (const Case& c : cases) {
        ShowPacer pacer;
        pacer.setRefreshInterval(0.016);
        pacer.shownAt(1.0);
        pacer.shownAt(c.second);
        EXPECT_NEAR(pacer.nextShowAt(), c.next, 1e-9) << c.what;
    }
}

}  // namespace
}  // namespace rvx
