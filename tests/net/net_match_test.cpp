// The play loop of a net match on the virtual clock, against a joiner the test plays: the host,
// ahead of it, slows its frames until the two are level, and a loop held up for a second takes
// up the pace afresh instead of playing the lost second in a burst.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "fake_link.h"
#include "net/net_match.h"
#include "net_game.h"

namespace rvx::test {
namespace {

constexpr int StopFrame = 300;
constexpr int Behind = 4;  // frames the joiner says it is behind the host

struct PacedRun {
    std::map<int, double> reached;  // the virtual time each frame was first seen to be next
    net::MatchOutcome outcome;
};

// The joiner answers every look at the link: all its inputs up to two frames past the host's,
// the Escape at StopFrame, and that it plays `Behind` frames after the host. holdAt: the host's
// loop is held up for a second once it reaches this frame.
PacedRun playAgainstALateJoiner(int holdAt) {
    PacedRun result;
    HeadlessOptions options;
    options.script = parseScript("wait 1000000\n").commands;
    NetGame g(std::move(options));
    const net::MatchSetup setup = setupOf(boxArena(), 0, false);
    EXPECT_TRUE(net::startNetMatch(g.game, g.platform, setup));
    HostOnFakeLink host(g.game, setup.inputDelay, setup.inputDelay);
    EXPECT_TRUE(host.peer->connected());
    net::NetRun run(g.game, g.platform, net::RunTerms{setup.matchId, 0, 0, setup.inputDelay, 1, setup.startTime, 0});
    bool held = false;
    host.link->onPoll = [&] {
        const net::RollbackSession& s = run.session;
        const int frame = s.frame();
        result.reached.emplace(frame, g.platform.now());
        if (frame == holdAt && !held) {
            held = true;
            g.headless.sleepUntil(g.platform.now() + 1.0);
        }
        net::Inputs m;
        m.matchId = setup.matchId;
        m.firstFrame = s.remoteEnd();
        for (int f = s.remoteEnd(); f < frame + 2; ++f) m.inputs.push_back(f == StopFrame ? net::inputBit::stop : 0);
        m.ackFrame = s.localEnd();
        m.senderFrame = std::max(0, frame - Behind);
        m.advantage = -Behind * 256;
        host.link->arrive(0, m);
    };
    g.platform.setService([&] { host.peer->service(); });
    net::RunStats stats;
    result.outcome = net::runNetMatch(g.game, g.platform, *host.peer, run, nullptr, "", stats);
    g.platform.setService(nullptr);
    return result;
}

double secondsBetween(const PacedRun& run, int from, int to) { return run.reached.at(to) - run.reached.at(from); }

TEST(NetMatch, TheMachineAheadStretchesItsFramesByTwoPercentAFrameOfSkew) {
    const PacedRun run = playAgainstALateJoiner(-1);
    ASSERT_EQ(run.outcome.end, net::MatchOutcome::End::stopped);
    EXPECT_EQ(run.outcome.frame, StopFrame);
    // Both estimates agree: the host is 4 frames ahead, so half their difference is 4 frames.
    EXPECT_NEAR(secondsBetween(run, 100, 300) / (200 / RetraceHz), 1.08, 0.005);
}

TEST(NetMatch, ALoopHeldUpForASecondTakesUpThePaceAfresh) {
    const PacedRun run = playAgainstALateJoiner(100);
    ASSERT_EQ(run.outcome.end, net::MatchOutcome::End::stopped);
    EXPECT_GT(secondsBetween(run, 100, 101), 0.99);
    // The frames after it come at the pace, not in a burst that makes up for the second.
    EXPECT_NEAR(secondsBetween(run, 101, 201) / (100 / RetraceHz), 1.08, 0.02);
}

}  // namespace
}  // namespace rvx::test
