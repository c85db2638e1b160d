/*
 * Copies the changing state of a Game out and back, and reduces it to 64-bit digests. checksumOf
 * and snapshotBytes both walk the state through eachWord, so a byte dump holds exactly the words
 * that were summed, in the same order. startDigest folds such a checksum together with the tile
 * map and a data digest passed in by the caller.
 */
#include "net/snapshot.h"

#include <cstring>
#include <type_traits>

#include "net/digest.h"

namespace rvx::net {
namespace {

static_assert(sizeof(int) == 4, "the match state is read as 32-bit words");
// Padding bytes have no defined value, so with them two equal states could sum differently; this
// also refuses floating-point members.
static_assert(std::has_unique_object_representations_v<MatchState>, "the match state has no padding");
static_assert(sizeof(MatchState) % 4 == 0);
constexpr std::size_t MatchWords = sizeof(MatchState) / 4;

template <class Each>
void eachWord(const Snapshot& snapshot, Each each) {
    std::uint32_t words[MatchWords];
    std::memcpy(words, &snapshot.match, sizeof words);
    for (std::uint32_t w : words) each(w);
    // The low half goes first by shifting, not by copying memory, so the word order doesn't depend
    // on the machine.
    each(static_cast<std::uint32_t>(snapshot.random));
    each(static_cast<std::uint32_t>(snapshot.random >> 32));
    each(static_cast<std::uint32_t>(snapshot.rotorToggle));
}

// A buffer of fewer than four elements gives -1, summed as 0xFFFFFFFF, so an absent sprite still
// takes its two words in the digest.
int spriteSide(const SpriteBuffer& sprite, bool height) {
    if (sprite.size() < 4) return -1;
    return height ? Kit::spriteHeight(sprite) : Kit::spriteWidth(sprite);
}

}  // namespace

Snapshot takeSnapshot(Game& game) {
    Snapshot s;
    s.match = game.match;
    s.random = game.kit.random().state();
    s.rotorToggle = game.view.rotorToggle;
    return s;
}

void restoreSnapshot(Game& game, const Snapshot& snapshot) {
    game.match = snapshot.match;
    game.kit.random().setState(snapshot.random);
    game.view.rotorToggle = snapshot.rotorToggle;
}

std::uint64_t checksumOf(const Snapshot& snapshot) {
    Digest d;
    eachWord(snapshot, [&](std::uint32_t w) { d.word(w); });
    return d.value();
}

std::vector<std::uint8_t> snapshotBytes(const Snapshot& snapshot) {
    std::vector<std::uint8_t> out;
    eachWord(snapshot, [&](std::uint32_t w) {
        // Lowest byte first: 0x11223344 goes out as 44 33 22 11.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    });
    return out;
}

std::uint64_t collisionDataDigest(const Resources& res) {
    Digest d;
    auto size = [&](const SpriteBuffer& sprite) {
        d.word(static_cast<std::uint32_t>(spriteSide(sprite, false)));
        d.word(static_cast<std::uint32_t>(spriteSide(sprite, true)));
    };
    for (const auto& frame : res.heliSprites) {
        for (const SpriteBuffer& sprite : frame) size(sprite);
    }
    size(res.goalSprite);
    for (const SpriteBuffer& sprite : res.homeSprites) size(sprite);
    size(res.ammoSprite);
    for (std::int16_t t : res.pixelToTile) d.word(static_cast<std::uint32_t>(t));
    return d.value();
}

std::uint64_t startDigest(const Snapshot& snapshot, const TileMap& tiles, std::uint64_t dataDigest) {
    Digest d;
    d.wide(checksumOf(snapshot));
    for (const auto& column : tiles) {
        for (std::int16_t t : column) d.word(static_cast<std::uint32_t>(t));
    }
    d.wide(dataDigest);
    return d.value();
}

}  // namespace rvx::net
