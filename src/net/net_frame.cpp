#include "net/net_frame.h"

#include <algorithm>
#include <cstdlib>

#include "levels/world_build.h"
#include "match/ammo.h"
#include "match/frame.h"

namespace rvx::net {
namespace {

// Desync reports need the snapshot of a checksum that the other machine's may reach a round
// trip later: a few seconds' worth are kept.
constexpr std::size_t KeptSnapshots = 16;

// The frame's own key table for one frame, and the kit's table back afterwards, however the
// frame ends (a window closed in its retrace wait ends the program from inside it).
class FrameScope {
public:
    FrameScope(Game& game, NetPlatform& platform, Input one, Input two, double timeOfDay)
        : keys_(game.kit.keys()), saved_(keys_.held), platform_(platform) {
        // saved_ has already copied the table in the initialiser list, so overwriting it here
        // loses nothing.
        frameKeys(one, two, keys_.held);
        platform_.enterFrame(timeOfDay);
    }
    ~FrameScope() {
        platform_.leaveFrame();
        keys_.held = saved_;
    }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

private:
    KeyTable& keys_;
    std::array<bool, KeyCount> saved_;
    NetPlatform& platform_;
};

}  // namespace

bool startNetMatch(Game& game, NetPlatform& platform, const MatchSetup& setup) {
    game.frontEnd.settings = setup.settings;
    game.frontEnd.gameMode = setup.gameMode;
    for (Player& p : game.match.players) {
        p.facing = 0;
        // Every frame paints it before it is read, but the start digest sums it.
        p.frameColour = 0;
    }
    game.match.debugKeysActive = game.match.stopAmmo = game.match.noCollision = 0;
    game.view.rotorToggle = 0;
    game.kit.random().setState(setup.randomState);
    platform.setClock(netTimeOfDay(setup.startTime, 0));
    const bool built = buildWorldFrom(game, setup.tiles);
    platform.setClock(std::nullopt);
    if (built) setLastAmmoSlot(game, true);
    return built;
}

void resumeNetMatch(Game& game, int gameMode, const Settings& settings) {
    game.frontEnd.settings = settings;
    game.frontEnd.gameMode = gameMode;
    setLastAmmoSlot(game, false);
}

GameSimulation::GameSimulation(Game& game, NetPlatform& platform, double startTime, int otherPlayer)
    : game_(game), platform_(platform), startTime_(startTime), otherPlayer_(otherPlayer) {}

void GameSimulation::saveState(int slot) { slots_[static_cast<std::size_t>(slot)] = takeSnapshot(game_); }

void GameSimulation::loadState(int slot) { restoreSnapshot(game_, slots_[static_cast<std::size_t>(slot)]); }

std::uint64_t GameSimulation::checksumSaved(int slot, int frame) {
    const Snapshot& snapshot = slots_[static_cast<std::size_t>(slot)];
    // A frame summed again after a rollback replaces its older snapshot. The map is ordered by
    // frame, so the trimming below drops the lowest frame first.
    summed_[frame] = snapshot;
    while (summed_.size() > KeptSnapshots) summed_.erase(summed_.begin());
    const bool spoiled = spoiledFrom_ >= 0 && frame >= spoiledFrom_;
    // Flipping the lowest bit is enough to make the sums differ; the stored snapshot stays as it
    // was. A spoiledFrom_ of -1 turns this off.
    return checksumOf(snapshot) ^ (spoiled ? 1 : 0);
}

void GameSimulation::advanceFrame(int frame, Input player1, Input player2, bool replaying) {
    {
        // The inner block ends the scope before the frame watcher runs, so the watcher sees the
        // kit's own key table.
        FrameScope scope(game_, platform_, player1, player2, netTimeOfDay(startTime_, frame));
        playFrame(game_);
    }
    const Player& other = game_.match.players[static_cast<std::size_t>(otherPlayer_)];
    auto& place = placeAfter_[static_cast<std::size_t>(frame % StateSlots)];
    // Compared before the entry is overwritten, while it still holds the earlier play of this
    // frame. The larger axis counts: 3 across and 5 down give 5.
    if (replaying) lastCorrection_ = std::max(std::abs(other.px - place[0]), std::abs(other.py - place[1]));
    place = {other.px, other.py};
    if (frameWatcher_) frameWatcher_(frame, game_);
}

const Snapshot* GameSimulation::summedSnapshot(int frame) const {
    auto it = summed_.find(frame);
    return it == summed_.end() ? nullptr : &it->second;
}

}  // namespace rvx::net
