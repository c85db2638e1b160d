// The pilot's truce after a re-entry: which shots count as fired at him, and how long it holds.
#include <gtest/gtest.h>

#include "bot/truce.h"

namespace rvx::test {
namespace {

using namespace rvx::bot;

// The pilot at (300, 200); the shots given in this pass and the pass before.
Seen withShots(std::initializer_list<SeenShot> shots) {
    Seen seen;
    seen.own.px = 300;
    seen.own.py = 200;
    for (const SeenShot& s : shots) seen.shots[seen.shotCount++] = s;
    return seen;
}

TEST(Truce, ANewShotAtHimIsOneOnARowThatMeetsHimComingHisWay) {
    struct Case {
        const char* what;
        SeenShot shot;
        std::initializer_list<SeenShot> before;
        bool atHim;
    };
    const Case cases[] = {
        {"coming from the left on his row", {260, 200, 1}, {}, true},
        {"coming from the right", {340, 200, 0}, {}, true},
        {"4 rows above his reference point: it meets his box", {260, 196, 1}, {}, true},
        {"2 rows below", {260, 202, 1}, {}, true},
        {"5 rows above: it passes over him", {260, 195, 1}, {}, false},
        {"3 rows below", {260, 203, 1}, {}, false},
        {"flying away from him (his own)", {340, 200, 1}, {}, false},
        {"the same shot as the pass before, flown on", {260, 200, 1}, {{253, 200, 1}}, false},
        {"another shot on the row the pass before", {260, 200, 1}, {{240, 200, 1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(newShotAtHim(withShots({c.shot}), withShots(c.before)), c.atHim);
    }
    // From a fresh helicopter's base: only a shot he can have fired since he left it counts.
    const SeenPlace base{250, 200, true};
    EXPECT_TRUE(newShotAtHim(withShots({{270, 200, 1}}), withShots({}), &base, 3));
    EXPECT_FALSE(newShotAtHim(withShots({{290, 200, 1}}), withShots({}), &base, 3)) << "fired before he came back";
}

TEST(Truce, HoldsTwoSecondsEitherWayUnlessHeFiresAtOrHitsThePilot) {
    Seen calm = withShots({});
    calm.own.energy = 72;
    auto pass = [&](Truce& truce, const Seen& now, int frame) { truce.observe(now, now, &calm, 0, frame); };
    // A calm pass, then at pass 2 a frag: the pilot's (the other is fresh) or the other's (the
    // pilot is). `after` is the screen from then on.
    auto begun = [&](bool pilotScored, Seen& after) {
        Truce truce;
        pass(truce, calm, 1);
        after = calm;
        (pilotScored ? after.own.frags : after.otherFrags) = 1;
        pass(truce, after, 2);
        return truce;
    };
    Seen after;
    {
        // The pilot shot him down: he is fresh for 140 passes, and the pilot holds his fire.
        Truce truce = begun(true, after);
        EXPECT_TRUE(truce.otherIsFresh(2));
        EXPECT_TRUE(truce.holdsFire(141));
        EXPECT_FALSE(truce.holdsFire(142));
    }
    {
        // The pilot was shot down: he holds his fire as long, but the other is not fresh.
        Truce truce = begun(false, after);
        EXPECT_FALSE(truce.otherIsFresh(2));
        EXPECT_TRUE(truce.holdsFire(100));
        // Fired at, he fires back.
        Seen firedAt = after;
        firedAt.shots[firedAt.shotCount++] = SeenShot{280, 200, 1};
        pass(truce, firedAt, 10);
        EXPECT_FALSE(truce.holdsFire(10));
    }
    {
        // Hit by a shot he never saw coming (at close quarters it meets him sooner than he reacts),
        // he fires back all the same.
        Truce truce = begun(false, after);
        pass(truce, after, 3);
        EXPECT_TRUE(truce.holdsFire(4));
        Seen hit = after;
        hit.own.energy = 65;
        pass(truce, hit, 4);
        EXPECT_FALSE(truce.holdsFire(4));
    }
    {
        // After the pilot's frag a hit ends the truce too, but only once the shots the other fired
        // before his re-entry have had their time to fly.
        Truce truce = begun(true, after);
        Seen hit = after;
        hit.own.energy = 65;
        pass(truce, hit, 10);
        EXPECT_TRUE(truce.otherIsFresh(10)) << "a shot of before the re-entry ended it";
        hit.own.energy = 58;
        pass(truce, hit, 30);
        EXPECT_FALSE(truce.otherIsFresh(30));
    }
}

}  // namespace
}  // namespace rvx::test
