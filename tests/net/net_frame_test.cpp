// A net match's frames on the Game: a match starts alike on a machine that played one before and
// on a fresh one, and a desync found by the other machine a round trip later still has the
// snapshot it was summed from.
#include <gtest/gtest.h>

#include <iterator>
#include <map>

#include "net/net_frame.h"
#include "net/session.h"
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

TEST(NetFrame, TheSnapshotOfAChecksumOfASecondAgoIsKeptForTheReport) {
    NetGame g;
    const net::MatchSetup setup = setupOf(boxArena(), 0, true);
    ASSERT_TRUE(net::startNetMatch(g.game, g.platform, setup));
    net::GameSimulation sim(g.game, g.platform, setup.startTime, 1);
    // The frames and checksums as a session takes them: the state before each frame saved, and
    // summed once the frame after it is saved.
    std::map<int, std::uint64_t> sums;
    for (int f = 0; f < 400; ++f) {
        sim.saveState(f % net::StateSlots);
        if (f > 0 && f % net::ChecksumInterval == 0) sums[f - 1] = sim.checksumSaved(f % net::StateSlots, f - 1);
        sim.advanceFrame(f, static_cast<net::Input>(f % 7), net::inputBit::left, false);
    }
    // The other machine's report of the checksum of 5 sums back (more than a second) arrives now.
    const int frame = std::prev(sums.end(), 5)->first;
    const net::Snapshot* snapshot = sim.summedSnapshot(frame);
    ASSERT_TRUE(snapshot) << "frame " << frame;
    EXPECT_EQ(net::checksumOf(*snapshot), sums[frame]);
}

}  // namespace
}  // namespace rvx::test
