/*
 * Plays matches and time trials through the game's own world build and frame code, with no display
 * and no waiting. The constructor loads settings, resources and levels; play and timeTrial then
 * each restore the saved random state, set level, mode and clock, clear the keys and build the
 * world. Every frame goes from perceive through a controller's decide into the key table and on to
 * playFrame. Figures come from comparing the match state before and after that call, and wall
 * contacts from flying a copy of the player. All of this shares the one Game in parts_, so an
 * Arena can run just one match at a time.
 */
#include "arena/arena_match.h"

#include <algorithm>
#include <chrono>
#include <deque>

#include "bot/perception.h"
#include "bot/rollout.h"
#include "frontend/settings_file.h"
#include "levels/level_directory.h"
#include "levels/world_build.h"
#include "match/ammo.h"
#include "match/collisions.h"
#include "match/flight.h"
#include "match/frame.h"
#include "match/game_modes.h"
#include "shell/resources.h"
#include "view/camera.h"

namespace rvx::arena {
namespace {

// The clock stands at 0 and sleeping returns at once, so a match runs as fast as the processor
// allows. Only timeOfDay_ varies; Arena sets it before each world build.
class ArenaPlatform : public Platform {
public:
    void present(const std::uint8_t*, const Palette&) override {}
    void presentText(const TextScreen&) override {}
    void pumpEvents() override {}
    double now() override { return 0; }
    void sleepUntil(double) override {}
    double timeOfDay() override { return timeOfDay_; }
    void pass(Scene, KeyTable&) override {}
    double timeOfDay_ = 0;
};

constexpr int FireKey[2] = {scancode::tab, scancode::enter};
constexpr FlightKeys DirectionKeys[2] = {player1Keys, player2Keys};

// Sets all five keys whether pressed or not, so a key the controller lets go does not stay down
// from the frame before.
void press(Kit& kit, int player, const bot::PilotKeys& keys) {
    KeyTable& table = kit.keys();
    const FlightKeys& k = DirectionKeys[player];
    table.set(k.left, keys.stick.left);
    table.set(k.right, keys.stick.right);
    table.set(k.up, keys.stick.up);
    table.set(k.down, keys.stick.down);
    table.set(FireKey[player], keys.fire);
}

// One inactive slot from first to last, both included, is enough. With the share full, a held fire
// key adds nothing to the shots figure.
bool shareHasRoom(const Game& game, int player) {
    const AmmoShare share = ammoShare(game.match, game.frontEnd.settings, player);
    for (int i = share.first; i <= share.last; ++i) {
        if (!game.match.ammoTable[i].active) return true;
    }
    return false;
}

// Hits from the target's energy: what the frame took that walls did not. When he re-entered, the
// fewest hits that took him below zero.
int hitsTaken(int before, int after, int wallLoss, bool reentered) {
    // The wall's loss comes off first, so it is not taken for a hit. After a re-entry the new
    // energy tells nothing about the damage, so `after` goes unused: with left at 2 * ShotDamage
    // the answer is 3, as two hits only bring him to zero.
    const int left = before - wallLoss;
    if (!reentered) return std::max(0, (left - after) / ShotDamage);
    return left < 0 ? 0 : left / ShotDamage + 1;
}

// 8-neighbour steps, without cutting corners, from a cell to any open cell a box covers.
int stepsToBox(const bot::WallGrid& walls, int fromX, int fromY, int x0, int y0, int x1, int y1) {
    // Breadth-first search: cells leave the queue in order of distance, so the first one inside
    // the box gives the fewest steps. A distance of -1 also marks a cell as not yet visited.
    std::vector<int> dist(bot::CellCount, -1);
    std::deque<int> queue;
    const int start = bot::cellIndex(fromX / 8, fromY / 8);
    dist[start] = 0;
    queue.push_back(start);
    // Pixels become cells of 8, clamped to the 640 by 400 field, with both ends included: a box
    // from x 86 to 107 covers columns 10 to 13.
    const int c0 = std::max(0, x0) / 8, c1 = std::min(639, x1) / 8, r0 = std::max(0, y0) / 8, r1 = std::min(399, y1) / 8;
    while (!queue.empty()) {
        const int cell = queue.front();
        queue.pop_front();
        const int c = bot::columnOf(cell), r = bot::rowOf(cell);
        if (c >= c0 && c <= c1 && r >= r0 && r <= r1) return dist[cell];
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dy == 0) || !bot::insideGrid(c + dx, r + dy) || walls.solid(c + dx, r + dy)) continue;
                // A diagonal step needs both cells beside it open, otherwise the path would slip
                // between walls that touch at a corner.
                if (dx != 0 && dy != 0 && (walls.solid(c + dx, r) || walls.solid(c, r + dy))) continue;
                const int next = bot::cellIndex(c + dx, r + dy);
                if (dist[next] >= 0) continue;
                dist[next] = dist[cell] + 1;
                queue.push_back(next);
            }
        }
    }
    // The queue ran dry, so no open path leads to the box; the caller has to handle -1.
    return -1;
}

// A match start leaves each helicopter facing the way it faced when the last match ended, and a
// worker's arena plays one match after another in whatever order the jobs come: without this a
// match's result would hang on the one played before it on that thread.
void startAlike(Game& game) {
    for (Player& p : game.match.players) p.facing = 0;
}

double microsecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// The platform must stay declared before the game, because members are built in that order and
// game is constructed from it.
struct Arena::Parts {
    ArenaPlatform platform;
    Game game{platform};
    Random freshRandom;
};

Arena::Arena() : parts_(new Parts) {
    Game& game = parts_->game;
    Kit& kit = game.kit;
    kit.kitInit(7, 0, 0);
    kit.enterGraphicsMode();
    // This has to come before the waitVBlank override below, or the value read here would replace
    // it.
    readSettings(game.frontEnd.settings);
    loadResourcesPartOne(game);
    readLevelDirectory(game);
    loadResourcesPartTwo(game);
    kit.installKeyboard();
    game.resources.viewBuffer.assign(static_cast<std::size_t>(Kit::spriteBytes(0, 0, 95, 71)), 0);
    // No waiting for the retrace: time means nothing here.
    game.frontEnd.settings.waitVBlank = 0;
    // Taken last, so the saved state includes whatever start-up drew from the generator.
    parts_->freshRandom = kit.random();
}

Arena::~Arena() { delete parts_; }

int Arena::levelCount() const { return static_cast<int>(parts_->game.levels.directory.size()); }
std::string Arena::levelName(int level) const { return parts_->game.levels.directory[level].name; }

MatchFigures Arena::play(int level, int mode, Controller& one, Controller& two, double timeOfDay, int frames,
                         bool timeCosts) {
    Game& game = parts_->game;
    // Every match starts from the generator's state after start-up, so a seed is a match.
    game.kit.random() = parts_->freshRandom;
    parts_->platform.timeOfDay_ = timeOfDay;
    game.levels.selectedLevel = level;
    game.frontEnd.gameMode = mode;
    game.kit.keys().held.fill(false);
    buildWorld(game);
    startAlike(game);
    setLastAmmoSlot(game, true);
    game.view.cameras[0] = cameraFor(game.match.players[0].px, game.match.players[0].py);
    game.view.cameras[1] = cameraFor(game.match.players[1].px, game.match.players[1].py);

    Controller* controllers[2] = {&one, &two};
    // Read once after the world is built and used for every flight copy of the match.
    const bot::WallGrid walls = bot::perceive(game, 0).walls;
    MatchFigures f;
    f.frames = frames;
    for (auto& side : f.side) {
        if (timeCosts) side.costs.reserve(static_cast<std::size_t>(frames));
    }
    int lastReentry[2] = {-1, -1};
    // A re-entry leaves the chaser's role where it is (only a tag passes it), so every change of
    // `chaser` ends a spell with a tag.
    int spellStart = 0;
    auto chaserSide = [&] { return game.match.chaser == 0 ? 0 : 1; };
    int chaser = chaserSide();
    for (int frame = 0; frame < frames; ++frame) {
        int wallLoss[2] = {0, 0};
        int energy[2], frags[2];
        // Both controllers decide before playFrame runs, so player 2 gains no look at the outcome
        // of player 1's move.
        for (int p = 0; p < 2; ++p) {
            const auto start = std::chrono::steady_clock::now();
            const bot::Seen seen = bot::perceive(game, p, controllers[p]->wantsLevel());
            const bot::PilotKeys keys = controllers[p]->decide(seen);
            // The time covers perceive and decide only; setting the keys and the flight copy come
            // after the clock is read.
            if (timeCosts) f.side[p].costs.push_back(static_cast<float>(microsecondsSince(start)));
            press(game.kit, p, keys);
            // The frame's flight and wall test are exactly what the keys do to the helicopter.
            Player copy = game.match.players[p];
            if (bot::flyOneFrame(copy, keys.stick, walls)) {
                ++f.side[p].wallContacts;
                if (game.frontEnd.settings.collisionDamage) wallLoss[p] = 1;
            }
            if (keys.fire && shareHasRoom(game, p)) ++f.side[p].shots;
            energy[p] = game.match.players[p].energy;
            frags[p] = game.match.players[p].frags;
        }
        // Kept from before the frame, so that a heat is counted once, in the frame that decides
        // it.
        const int decidedBefore = game.match.raceDecided;
        playFrame(game);
        for (int p = 0; p < 2; ++p) {
            const bool reentered = game.match.players[p].frags > frags[p];  // his re-entry is a frag of p
            f.side[p].hits += hitsTaken(energy[1 - p], game.match.players[1 - p].energy, wallLoss[1 - p], reentered);
            if (!reentered) continue;
            // The wall's point is charged before the shots, so a victim at energy 0 who also
            // touches a wall counts as a wall frag even if a shot struck in the same frame.
            const bool byWall = energy[1 - p] - wallLoss[1 - p] < 0;  // as hitsTaken tells
            if (byWall) ++f.side[p].wallFrags;
            else if (lastReentry[1 - p] >= 0 && frame - lastReentry[1 - p] <= FreshReentryFrames) ++f.side[p].freshFrags;
            // Updated after the freshness test, which must measure from the previous re-entry.
            // With one at frame 300, a shot frag at frame 440 is still fresh and one at 441 is
            // not.
            lastReentry[1 - p] = frame;
        }
        if (mode == chase && chaserSide() != chaser) {
            // The tagging frame belongs to the old spell: a first tag in frame 99 gives 100
            // frames, and the next spell starts at 100.
            f.spells.push_back({chaser, frame + 1 - spellStart, true});
            spellStart = frame + 1;
            chaser = chaserSide();
        }
        if (mode == race && !decidedBefore && game.match.raceDecided) {
            ++f.heats;
            ++f.side[game.match.raceFirst == 0 ? 0 : 1].firstTouches;
        }
        // A heat decided and scored in one frame leaves raceDecided clear: a score tells.
        if (mode == race && !decidedBefore && !game.match.raceDecided) {
            for (int p = 0; p < 2; ++p) {
                // Here points still holds the score of the frame before, so this test must run
                // ahead of the loop below that overwrites it.
                if (game.match.players[p].score > 0 && game.match.players[p].score != f.side[p].points) {
                    ++f.heats;
                    ++f.side[p].firstTouches;
                }
            }
        }
        for (int p = 0; p < 2; ++p) {
            const Player& pl = game.match.players[p];
            f.side[p].frags = pl.frags;
            f.side[p].points = mode == deathmatch ? pl.frags : pl.score;
        }
    }
    // The unfinished spell makes the lengths add up to the whole match. A tag in the last frame
    // leaves spellStart equal to frames, and no empty spell is added.
    if (mode == chase && frames > spellStart) f.spells.push_back({chaser, frames - spellStart, false});
    return f;
}

// Uses the same reset sequence as play. Only player 1's keys are ever set, so the other player's
// stay released from the clearing here.
TrialFigures Arena::timeTrial(int level, Controller& pilot, double timeOfDay, int goals, int timeoutFrames) {
    Game& game = parts_->game;
    game.kit.random() = parts_->freshRandom;
    parts_->platform.timeOfDay_ = timeOfDay;
    game.levels.selectedLevel = level;
    game.frontEnd.gameMode = race;
    game.kit.keys().held.fill(false);
    buildWorld(game);
    startAlike(game);
    setLastAmmoSlot(game, true);
    MatchState& m = game.match;
    game.view.cameras[0] = cameraFor(m.players[0].px, m.players[0].py);
    game.view.cameras[1] = cameraFor(m.players[1].px, m.players[1].py);
    TrialFigures t;
    bot::WallGrid walls = bot::perceive(game, 0).walls;
    for (int g = 0; g < goals; ++g) {
        const int steps = stepsToBox(walls, m.players[0].px, m.players[0].py, m.goalX - 14, m.goalY - 6, m.goalX + 7,
                                     m.goalY + 15);
        // 30 steps give 7 + 40 = 47 frames, so a flight of 94 scores a ratio of 2. An unreachable
        // goal's -1 counts as 0 steps, which keeps the divisor at 7 or more.
        const double estimate = 7 + (8.0 / 6.0) * std::max(0, steps);
        const int gx = m.goalX, gy = m.goalY;
        int frame = 0;
        bool reached = false;
        // The count includes the frame that reaches the goal, and reaching it in the last allowed
        // frame is no timeout.
        for (; frame < timeoutFrames && !reached; ++frame) {
            const bot::Seen seen = bot::perceive(game, 0, pilot.wantsLevel());
            const bot::PilotKeys keys = pilot.decide(seen);
            press(game.kit, 0, keys);
            Player copy = m.players[0];
            if (bot::flyOneFrame(copy, keys.stick, walls)) ++t.wallContacts;
            playFrame(game);
            // The frame may itself end the heat and move the goal, leaving no overlap to find, so
            // a changed position counts as reached too.
            reached = overlapTests(game).touchGoal1 || m.goalX != gx || m.goalY != gy;
        }
        if (!reached) ++t.timeouts;
        else t.ratios.push_back(frame / estimate);
        // The next goal, as the heat's end would place it.
        const WorldPoint place = randomFreePlace(game);
        m.goalX = place.x;
        m.goalY = place.y;
        // Cleared so the next goal starts as an undecided heat. The helicopter is not moved back;
        // the next estimate starts from where it is now.
        m.raceReached1 = m.raceReached2 = m.raceDecided = 0;
    }
    return t;
}

}  // namespace rvx::arena
