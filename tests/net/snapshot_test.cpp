// What the two machines compare: every field of the snapshot counts in its checksum, and the data
// digest sees every size that decides a collision.
#include <gtest/gtest.h>

#include <functional>

#include "net/net_frame.h"
#include "net/snapshot.h"
#include "net_game.h"

namespace rvx::test {
namespace {

// Each case changes one field in a copy of a started match's snapshot, and both the checksum and
// the bytes must then differ from the untouched one's.
TEST(Snapshot, EveryFieldCountsInTheChecksum) {
    NetGame g;
    ASSERT_TRUE(net::startNetMatch(g.game, g.platform, setupOf(boxArena(), 0, false)));
    const net::Snapshot base = net::takeSnapshot(g.game);
    struct Case {
        const char* what;
        std::function<void(net::Snapshot&)> change;
    };
    // The random state is changed once at bit 0 and once at bit 40: a sum over its low 32 bits
    // alone would notice the first and miss the second.
    const Case cases[] = {
        {"a helicopter's place", [](net::Snapshot& s) { s.match.players[1].px += 1; }},
        {"the random state's low word", [](net::Snapshot& s) { s.random ^= 1; }},
        {"the random state's high word", [](net::Snapshot& s) { s.random ^= 1ULL << 40; }},
        {"the rotor picture", [](net::Snapshot& s) { s.rotorToggle = ~s.rotorToggle; }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, or an earlier change would still be there and hide a field
        // that doesn't count.
        net::Snapshot s = base;
        c.change(s);
        EXPECT_NE(net::checksumOf(s), net::checksumOf(base)) << c.what;
        EXPECT_NE(net::snapshotBytes(s), net::snapshotBytes(base)) << c.what;
    }
}

TEST(Snapshot, TheDataDigestSeesEverySizeThatDecidesCollisions) {
    NetGame g;
    // Needs no started match: the digest takes only the resources.
    const std::uint64_t base = net::collisionDataDigest(g.game.resources);
    // One row more on a sprite: the height is the header's second word.
    const auto taller = [](SpriteBuffer& sprite) { sprite[2] = static_cast<std::uint8_t>(sprite[2] + 1); };
    struct Case {
        const char* what;
        std::function<void(Resources&)> change;
    };
    // Adding one to a byte wraps 255 to 0, so a sprite's header changes whatever its height was.
    const Case cases[] = {
        {"player 2's second helicopter picture", [&](Resources& r) { taller(r.heliSprites[1][1]); }},
        {"the goal", [&](Resources& r) { taller(r.goalSprite); }},
        {"player 2's base", [&](Resources& r) { taller(r.homeSprites[1]); }},
        {"the ammo box", [&](Resources& r) { taller(r.ammoSprite); }},
        {"the pixel-to-tile table", [](Resources& r) { r.pixelToTile[320] = static_cast<std::int16_t>(r.pixelToTile[320] + 1); }},
    };
    for (const Case& c : cases) {
        // The base digest belongs to the unchanged resources, so each case must alter only its own
        // copy.
        Resources changed = g.game.resources;
        c.change(changed);
        EXPECT_NE(net::collisionDataDigest(changed), base) << c.what;
    }
}

}  // namespace
}  // namespace rvx::test
