#include "sound/sound_observer.h"

#include <algorithm>
#include <cmath>

#include "match/ammo.h"
#include "match/flight.h"

namespace rvx::sound {
namespace {

// The game modes as the menu numbers them.
constexpr int DeathmatchMode = 0, ChaseMode = 1, RaceMode = 2, CaptureTheFlagMode = 3;
// A rotor idling over the ground still turns.
constexpr double IdleRotor = 0.1;
constexpr int OptionsSaveLatch = 5;

// The mode state names player 1 as 0 and player 2 as -1.
int playerOfWho(int who) { return who == 0 ? 1 : 2; }

bool isMenuScene(Scene scene) {
    return scene == Scene::title || scene == Scene::menu || scene == Scene::options || scene == Scene::levels;
}

bool shotDown(const Snapshot& before, const Snapshot& after, int player) {
    const std::size_t other = static_cast<std::size_t>(1 - player);
    return after.players[other].frags > before.players[other].frags;
}

void playEvents(const Snapshot& before, const Snapshot& after, std::vector<Happening>& out) {
    std::array<bool, 2> fired{};       // a new shot of the player seen
    std::array<bool, 2> flownEnded{};  // a shot of the player that flew before is gone
    for (std::size_t slot = 0; slot < after.ammo.size(); ++slot) {
        const AmmoSlot& was = before.ammo[slot];
        const AmmoSlot& is = after.ammo[slot];
        if (was.active) {
            if (!is.active) flownEnded[static_cast<std::size_t>(was.owner & 1)] = true;
            continue;
        }
        // A shot fired at point blank strikes in the frame it is fired: its slot is free again,
        // but it holds the new shot's place and owner.
        const bool firedAndGone = is.x != was.x || is.y != was.y || is.owner != was.owner || is.direction != was.direction;
        if (is.active || firedAndGone) fired[static_cast<std::size_t>(is.owner & 1)] = true;
    }
    std::array<int, 2> lost{};
    std::array<bool, 2> struck{};
    for (int p = 0; p < 2; ++p) {
        const std::size_t i = static_cast<std::size_t>(p);
        lost[i] = before.players[i].energy - after.players[i].energy;
        struck[i] = lost[i] >= ShotDamage || shotDown(before, after, p);
    }
    // A held key firing at point blank fills the same slot with the same shot every frame, and it
    // is gone each time: the only trace is the hit, which no shot that flew before explains.
    for (int p = 0; p < 2; ++p) {
        const std::size_t i = static_cast<std::size_t>(p), target = static_cast<std::size_t>(1 - p);
        if (fired[i] || (struck[target] && !flownEnded[i])) out.push_back({Event::shot, p + 1});
    }
    for (int p = 0; p < 2; ++p) {
        const std::size_t i = static_cast<std::size_t>(p);
        // Shot down: the re-entry's sound says it, not the hit's.
        if (shotDown(before, after, p)) continue;
        // A shot takes ShotDamage, a wall (with collision damage on) 1.
        if (lost[i] >= ShotDamage) out.push_back({Event::hit, p + 1});
        if (lost[i] > 0 && lost[i] % ShotDamage != 0) out.push_back({Event::scrape, p + 1});
    }
    for (int p = 0; p < 2; ++p) {
        const std::size_t other = static_cast<std::size_t>(1 - p);
        if (after.players[other].frags > before.players[other].frags) out.push_back({Event::down, p + 1});
    }
    bool scoredInRace = false;
    for (int p = 0; p < 2; ++p) {
        const std::size_t i = static_cast<std::size_t>(p);
        // Frags are the score of Deathmatch only; the other modes count points.
        const bool fragged = after.gameMode == DeathmatchMode && after.players[i].frags > before.players[i].frags;
        const bool scored = after.players[i].score > before.players[i].score;
        scoredInRace = scoredInRace || (scored && after.gameMode == RaceMode);
        // In Chase a point is a tag: the tag's own sound says it.
        const bool tagged = scored && after.gameMode == ChaseMode && after.chaser != before.chaser;
        if (tagged) {
            out.push_back({Event::tag, p + 1});
        } else if (fragged || scored) {
            out.push_back({Event::score, p + 1});
        }
    }
    // Handed over and brought home in one frame, the flag is no longer carried afterwards.
    // Picked up on the carrier's own base, the flag is home in the frame it is taken: only the
    // point tells.
    const bool pickedAndHome = after.gameMode == CaptureTheFlagMode && before.flagCarried == 0 && after.flagCarried == 0 &&
                               (after.players[0].score > before.players[0].score ||
                                after.players[1].score > before.players[1].score);
    const bool picked = (before.flagCarried == 0 && after.flagCarried != 0) || pickedAndHome;
    const bool handed = before.flagCarried != 0 && before.flagHolder != after.flagHolder;
    if (picked || handed) out.push_back({Event::flag, playerOfWho(after.flagHolder)});
    // The heat decided in the frame the second player reaches the goal clears both marks at once.
    if (before.raceReached1 == 0 && (after.raceReached1 != 0 || scoredInRace)) out.push_back({Event::goal, 1});
    if (before.raceReached2 == 0 && (after.raceReached2 != 0 || scoredInRace)) out.push_back({Event::goal, 2});
}

void menuEvents(const Snapshot& before, const Snapshot& after, std::vector<Happening>& out) {
    if (before.scene != after.scene) {
        // A menu screen left by a key is a choice made; the notice that a save failed is no
        // choice, and no saved setting either.
        if (isMenuScene(before.scene) && after.scene != Scene::notice) out.push_back({Event::menuChoose, 0});
        return;
    }
    if (!isMenuScene(after.scene)) return;
    const Settings& a = before.settings;
    const Settings& b = after.settings;
    const bool settingChanged = a.collisionDamage != b.collisionDamage || a.noiseEffect != b.noiseEffect ||
                                a.waitVBlank != b.waitVBlank || a.vblankCount != b.vblankCount ||
                                a.maxAmmo != b.maxAmmo;
    if (before.menuCursor != after.menuCursor || before.gameMode != after.gameMode ||
        before.selectedLevel != after.selectedLevel || settingChanged) {
        out.push_back({Event::menuMove, 0});
    }
    if (after.scene == Scene::options && !before.saveLatch && after.saveLatch) out.push_back({Event::saved, 0});
}

}  // namespace

Snapshot snapshotOf(const Game& game, Scene scene) {
    Snapshot s;
    s.scene = scene;
    s.players = game.match.players;
    s.ammo = game.match.ammoTable;
    s.chaser = game.match.chaser;
    s.raceReached1 = game.match.raceReached1;
    s.raceReached2 = game.match.raceReached2;
    s.flagCarried = game.match.flagCarried;
    s.flagHolder = game.match.flagHolder;
    s.menuCursor = game.frontEnd.menuCursor;
    s.gameMode = game.frontEnd.gameMode;
    s.selectedLevel = game.levels.selectedLevel;
    s.settings = game.frontEnd.settings;
    s.saveLatch = game.frontEnd.optionLatches[OptionsSaveLatch].set;
    return s;
}

std::vector<Happening> eventsBetween(const Snapshot& before, const Snapshot& after) {
    std::vector<Happening> out;
    // A play frame's events, also those of the frame that Escape ends the match after.
    if (before.scene == Scene::play) playEvents(before, after, out);
    menuEvents(before, after, out);
    return out;
}

std::vector<Happening> SoundObserver::observe(const Game& game, Scene scene) {
    Snapshot now = snapshotOf(game, scene);
    std::vector<Happening> events;
    if (seen_) events = eventsBetween(last_, now);
    last_ = now;
    seen_ = true;
    return events;
}

double SoundObserver::rotorSpeed(int player) const {
    if (!seen_ || last_.scene != Scene::play || player < 1 || player > 2) return 0;
    const Player& p = last_.players[static_cast<std::size_t>(player - 1)];
    const double speed = std::hypot(p.vx, p.vy) / (SpeedLimit * std::sqrt(2.0));
    return IdleRotor + (1 - IdleRotor) * std::clamp(speed, 0.0, 1.0);
}

}  // namespace rvx::sound
