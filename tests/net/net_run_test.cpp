// One run's inputs messages between two machines, without a link: a machine takes only those of
// its own match and run, and the one ahead slows by what both say of their frames.
#include <gtest/gtest.h>

#include "net/net_run.h"
#include "net/protocol.h"
#include "net_game.h"

namespace rvx::test {
namespace {

net::RunTerms termsOf(const net::MatchSetup& setup, std::uint16_t run, int firstFrame, int localPlayer) {
    return {setup.matchId, run, firstFrame, setup.inputDelay, 1, setup.startTime, localPlayer};
}

// Through the bytes, as the link carries it.
net::Inputs carried(const net::Inputs& m) { return std::get<net::Inputs>(*net::decode(net::encode(m))); }

TEST(NetRun, TakesOnlyTheInputsOfItsOwnMatchAndRun) {
    NetGame g;
    const net::MatchSetup setup = setupOf(boxArena(), 0, false);
    ASSERT_TRUE(net::startNetMatch(g.game, g.platform, setup));
    // The run after a pause at frame 499; what comes is inputs from frame 500 on.
    struct Case {
        const char* what;
        std::uint32_t matchId;
        std::uint16_t run;
        bool taken;
    };
    const Case cases[] = {
        {"this run's", setup.matchId, 2, true},
        {"the run before the pause, still answering", setup.matchId, 1, false},
        {"an earlier match's", setup.matchId - 1, 2, false},
    };
    for (const Case& c : cases) {
        net::NetRun run(g.game, g.platform, termsOf(setup, 2, 500, 0));
        net::Inputs m;
        m.matchId = c.matchId;
        m.run = c.run;
        m.firstFrame = 500;
        m.inputs = {net::inputBit::up, net::inputBit::up};
        m.ackFrame = 500;
        m.senderFrame = 500;
        EXPECT_EQ(net::takeInputs(run, carried(m), 0), c.taken) << c.what;
        EXPECT_EQ(run.session.remoteEnd(), c.taken ? 502 : 500) << c.what;
    }
}

TEST(NetRun, TheMachineAheadSlowsByWhatBothSayOfTheirFrames) {
    NetGame hostGame, joinerGame;
    const net::MatchSetup setup = setupOf(boxArena(), 0, false);
    ASSERT_TRUE(net::startNetMatch(hostGame.game, hostGame.platform, setup));
    ASSERT_TRUE(net::startNetMatch(joinerGame.game, joinerGame.platform, setup));
    net::NetRun host(hostGame.game, hostGame.platform, termsOf(setup, 0, 0, 0));
    net::NetRun joiner(joinerGame.game, joinerGame.platform, termsOf(setup, 0, 0, 1));
    // The host has played 4 frames more when their messages cross, twice: the second time each
    // also carries what its sender made of the first.
    for (int f = 0; f < 6; ++f) host.session.tick(0);
    for (int f = 0; f < 2; ++f) joiner.session.tick(0);
    for (int exchange = 0; exchange < 2; ++exchange) {
        const net::Inputs toJoiner = carried(net::inputsMessage(host)), toHost = carried(net::inputsMessage(joiner));
        ASSERT_TRUE(net::takeInputs(joiner, toJoiner, 0));
        ASSERT_TRUE(net::takeInputs(host, toHost, 0));
    }
    // Each is 4 frames off by its own count, and the other agrees: the host is 4 frames ahead,
    // 2% a frame.
    EXPECT_NEAR(host.sync.stretch(), 1.08, 1e-9);
    EXPECT_EQ(joiner.sync.stretch(), 1.0);
}

}  // namespace
}  // namespace rvx::test
