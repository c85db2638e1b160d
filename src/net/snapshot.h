// What a net frame changes: the match, the random state and the rotor picture. Saved before
// every frame, restored by a rollback, and summed into the checksums the two machines compare.
#pragma once

#include <cstdint>
#include <vector>

#include "game/game.h"

namespace rvx::net {

struct Snapshot {
    MatchState match;
    std::uint64_t random = 0;
    int rotorToggle = 0;
};

Snapshot takeSnapshot(Game& game);
void restoreSnapshot(Game& game, const Snapshot& snapshot);

// The same on every machine: the fields as 32-bit little-endian words, whatever the byte order.
std::uint64_t checksumOf(const Snapshot& snapshot);
// The snapshot as those words' bytes, for a desync report.
std::vector<std::uint8_t> snapshotBytes(const Snapshot& snapshot);

// The data that decides collisions: every sprite size the match tests boxes with and the
// pixel-to-tile table. Two machines may only play together when theirs agree.
std::uint64_t collisionDataDigest(const Resources& resources);

// A match's start as both machines must have built it: the snapshot, the tile map, the data.
std::uint64_t startDigest(const Snapshot& snapshot, const TileMap& tiles, std::uint64_t dataDigest);

}  // namespace rvx::net
