// A way out where no single move gets there: a goal box just under a ceiling, a few pixels above
// a pilot whose shortest key press carries him further than that (normal's 3 frames, easy's 4;
// hard's 2 is short enough here). The search's moves, flown with the match's own flight steps,
// touch the box and never meet a wall.
#include <gtest/gtest.h>

#include "bot/controller.h"
#include "bot/way_out.h"

namespace rvx::test {
namespace {

using namespace rvx::bot;

struct Nook {
    WallGrid walls;
    Player start;
    Objective objective;
};

// The cells above row 10 solid over columns 20..29; the pilot 3 pixels under that ceiling; the
// box of reference points to get into the top two rows under it.
Nook nook() {
    Nook n;
    for (int column = 20; column < 30; ++column) n.walls.setSolid(column, 9);
    n.start.x10 = 2000;
    n.start.y10 = 830;
    n.start.px = 200;
    n.start.py = 83;
    n.objective.hasBox = true;
    n.objective.touchEnds = true;
    n.objective.box = Box{190, 80, 210, 81};
    return n;
}

TEST(WayOut, FindsMovesThatTouchABoxNoSingleMoveReachesAndNeverMeetAWall) {
    for (const int hold : {3, 4}) {
        SCOPED_TRACE("hold " + std::to_string(hold));
        const Nook n = nook();
        const SpeedCap cap{60, 60};
        // The controller's moves: none gets into the box without a wall contact.
        for (int i = 0; i < IntentCount; ++i) {
            const Rollout r = rollOut(n.start, intentNumber(i), hold, cap, n.walls);
            if (r.safe()) {
                EXPECT_GT(scoreOf(r, n.objective), -1000) << "move " << i << " touches the box by itself";
            }
        }

        WayOut way;
        way.begin(n.start, hold, cap, 24);
        int passes = 0;
        while (!way.search(n.objective, n.walls, 3)) ASSERT_LT(++passes, 1000);
        ASSERT_TRUE(way.found());

        // Flown move by move, each for the hold, then braked to rest: in the box, no wall met.
        Player p = n.start;
        bool touched = false;
        for (const Step& step : way.steps()) {
            for (int f = 0; f < hold; ++f) {
                ASSERT_FALSE(flyOneFrame(p, keysFor(step.intent, p, step.cap), n.walls));
                touched = touched || n.objective.box.contains(p.px, p.py);
            }
        }
        const Rollout rest = rollOut(p, Intent{Push::brake, Push::brake}, 0, cap, n.walls);
        EXPECT_TRUE(rest.safe()) << "no braking to rest after the last move";
        EXPECT_TRUE(touched);
    }
}

}  // namespace
}  // namespace rvx::test
