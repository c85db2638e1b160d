// A net match's frames on the Game: a match starts alike on a machine that played one before and
// on a fresh one.
#include <gtest/gtest.h>

#include "net/net_frame.h"
#include "net/snapshot.h"
#include "net_game.h"

namespace rvx::test {
namespace {

// Plays `frames` frames of two pilots from `first`: the checksum of where they end.
std::uint64_t playPilots(NetGame& g, net::GameSimulation& sim, int first, int frames, unsigned seed) {
    Pilot pilots[2] = {Pilot(seed), Pilot(seed + 1)};
    for (int f = first; f < first + frames; ++f) {
        const net::Input a = pilots[0].next(g.game, 0), b = pilots[1].next(g.game, 1);
        sim.advanceFrame(f, a, b, false);
    }
    return net::checksumOf(net::takeSnapshot(g.game));
}

TEST(NetFrame, AMatchStartsAsOnAFreshMachineWhateverAnEarlierOneLeft) {
    const net::MatchSetup setup = setupOf(boxArena(), 3, true);
    NetGame fresh, used;
    // The machine that played before: a match in another mode, its helicopters turned about and
    // a debug switch on.
    ASSERT_TRUE(net::startNetMatch(used.game, used.platform, setupOf(boxArena(), 0, false)));
    net::GameSimulation before(used.game, used.platform, setup.startTime, 1);
    playPilots(used, before, 0, 200, 5);
    for (Player& p : used.game.match.players) p.facing = 1;
    used.game.match.noCollision = 1;

    ASSERT_TRUE(net::startNetMatch(fresh.game, fresh.platform, setup));
    ASSERT_TRUE(net::startNetMatch(used.game, used.platform, setup));
    EXPECT_EQ(net::snapshotBytes(net::takeSnapshot(used.game)), net::snapshotBytes(net::takeSnapshot(fresh.game)));
    net::GameSimulation a(fresh.game, fresh.platform, setup.startTime, 1), b(used.game, used.platform, setup.startTime, 1);
    EXPECT_EQ(playPilots(fresh, a, 0, 300, 9), playPilots(used, b, 0, 300, 9));
}

}  // namespace
}  // namespace rvx::test
