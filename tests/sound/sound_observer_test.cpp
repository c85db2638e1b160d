// The events the observer finds between two passes: each change of the game it hears, once, for
// the player it concerns.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "match/flight.h"
#include "sound/sound_observer.h"
#include "support/null_platform.h"

namespace rvx::sound {
namespace {

// The starting point for most rows below: the play scene with both players on 72 energy and every
// other field at its default. The rows count losses from 72, so changing it here means recomputing
// the 71, 65, 64 and 58 they set.
Snapshot inPlay() {
    Snapshot s;
    s.scene = Scene::play;
    for (Player& p : s.players) p.energy = 72;
    return s;
}

// Flattens events to "name player;" in the order they come, so a row can compare one string and a
// wrong order fails as surely as a wrong event. No events give "". Events that concern neither
// player carry player 0, as in "menu-move 0;".
std::string text(const std::vector<Happening>& events) {
    std::string out;
    for (const Happening& h : events) out += std::string(nameOf(h.event)) + " " + std::to_string(h.player) + ";";
    return out;
}

// Each row is a pair of snapshots one frame apart. The row writes only the earlier one and the
// change, and the exact event list is compared, so an extra event fails too.
TEST(SoundObserver, EachChangeOfAFrameIsOneEventOfItsPlayer) {
    struct Case {
        const char* what;
        Snapshot before;
        // Runs on a copy of before, so a row names just the fields that move in the frame.
        std::function<void(Snapshot&)> change;
        std::string events;
    };
    // An ammo entry reads active (-1 flying, 0 ended), x, a third value, direction and the
    // zero-based player who fired, so a last value of 1 gives "shot 2". Each ended shot accounts
    // for 7 energy: 72 to 65 is one hit, 72 to 58 with two shots ended is still one "hit", and 72
    // to 64 with one shot ended leaves 1 over, hence "hit 2;scrape 2;". At point blank a slot is
    // inactive in both snapshots, so the shot shows only by the slot's changed contents or, when
    // those are equal too, by the energy lost.
    const Case cases[] = {
        {"nothing", inPlay(), [](Snapshot&) {}, ""},
        {"player 2 fires", inPlay(), [](Snapshot& s) { s.ammo[5] = {-1, 100, 50, 0, 1}; }, "shot 2;"},
        {"both fire", inPlay(), [](Snapshot& s) { s.ammo[0] = {-1, 10, 5, 1, 0}; s.ammo[1] = {-1, 90, 5, 0, 1}; },
         "shot 1;shot 2;"},
        {"a shot flies on", [] { Snapshot s = inPlay(); s.ammo[3] = {-1, 10, 5, 1, 0}; return s; }(),
         [](Snapshot& s) { s.ammo[3].x = 14; }, ""},
        {"a shot ends", [] { Snapshot s = inPlay(); s.ammo[3] = {-1, 10, 5, 1, 0}; return s; }(),
         [](Snapshot& s) { s.ammo[3].active = 0; s.ammo[3].x = 14; }, ""},
        {"fired at point blank, gone in the same frame", inPlay(),
         [](Snapshot& s) { s.ammo[7] = {0, 104, 60, 0, 1}; s.players[0].energy = 65; }, "shot 2;hit 1;"},
        {"turned round and fired at point blank where his last shot ended, while another of his strikes",
         [] { Snapshot s = inPlay(); s.ammo[7] = {0, 104, 60, 1, 1}; s.ammo[8] = {-1, 90, 60, 0, 1}; return s; }(),
         [](Snapshot& s) { s.ammo[7].direction = 0; s.ammo[8].active = 0; s.players[0].energy = 58; }, "shot 2;hit 1;"},
        {"held at point blank: the same slot holds the same shot again, gone again",
         [] { Snapshot s = inPlay(); s.ammo[7] = {0, 104, 60, 0, 1}; return s; }(),
         [](Snapshot& s) { s.players[0].energy = 65; }, "shot 2;hit 1;"},
        {"player 1 hit by a shot that flew", [] { Snapshot s = inPlay(); s.ammo[9] = {-1, 90, 60, 0, 1}; return s; }(),
         [](Snapshot& s) { s.ammo[9] = {0, 86, 60, 0, 1}; s.players[0].energy = 65; }, "hit 1;"},
        {"two shots at once are one hit",
         [] { Snapshot s = inPlay(); s.ammo[9] = {-1, 90, 60, 0, 1}; s.ammo[10] = {-1, 91, 60, 0, 1}; return s; }(),
         [](Snapshot& s) { s.ammo[9].active = s.ammo[10].active = 0; s.players[0].energy = 58; }, "hit 1;"},
        {"player 2 scrapes a wall", inPlay(), [](Snapshot& s) { s.players[1].energy = 71; }, "scrape 2;"},
        {"hit while scraping", [] { Snapshot s = inPlay(); s.ammo[2] = {-1, 30, 60, 1, 0}; return s; }(),
         [](Snapshot& s) { s.ammo[2].active = 0; s.players[1].energy = 64; }, "hit 2;scrape 2;"},
        {"player 1 shot down: player 2 scores", [] { Snapshot s = inPlay(); s.ammo[9] = {-1, 90, 60, 0, 1}; return s; }(),
         [](Snapshot& s) { s.ammo[9].active = 0; s.players[1].frags = 1; s.players[0].energy = 72; }, "down 1;score 2;"},
        {"a Chase tag", [] { Snapshot s = inPlay(); s.gameMode = 1; return s; }(),
         [](Snapshot& s) { s.players[0].score = 1; s.chaser = -1; }, "tag 1;"},
        {"player 2 reaches the Race goal", [] { Snapshot s = inPlay(); s.gameMode = 2; return s; }(),
         [](Snapshot& s) { s.raceReached2 = -1; }, "goal 2;"},
        {"the Race decided as player 2 reaches the goal",
         [] { Snapshot s = inPlay(); s.gameMode = 2; s.raceReached1 = -1; return s; }(),
         [](Snapshot& s) { s.players[0].score = 1; s.raceReached1 = s.raceReached2 = 0; }, "score 1;goal 2;"},
        {"a frag outside Deathmatch is no point",
         [] { Snapshot s = inPlay(); s.gameMode = 3; s.ammo[9] = {-1, 90, 60, 0, 1}; return s; }(),
         [](Snapshot& s) { s.ammo[9].active = 0; s.players[1].frags = 1; }, "down 1;"},
        {"player 2 picks up the flag", [] { Snapshot s = inPlay(); s.gameMode = 3; return s; }(),
         [](Snapshot& s) { s.flagCarried = -1; s.flagHolder = -1; }, "flag 2;"},
        {"the flag handed to player 1", [] { Snapshot s = inPlay(); s.gameMode = 3; s.flagCarried = -1; s.flagHolder = -1; return s; }(),
         [](Snapshot& s) { s.flagHolder = 0; }, "flag 1;"},
        {"picked up on the carrier's own base and home at once", [] { Snapshot s = inPlay(); s.gameMode = 3; return s; }(),
         [](Snapshot& s) { s.flagHolder = 0; s.players[0].score = 1; }, "score 1;flag 1;"},
        {"the flag brought home", [] { Snapshot s = inPlay(); s.gameMode = 3; s.flagCarried = -1; return s; }(),
         [](Snapshot& s) { s.flagCarried = 0; s.players[0].score = 1; }, "score 1;"},
        {"handed over on the new carrier's base and home at once",
         [] { Snapshot s = inPlay(); s.gameMode = 3; s.flagCarried = -1; s.flagHolder = 0; return s; }(),
         [](Snapshot& s) { s.flagCarried = 0; s.flagHolder = -1; s.players[1].score = 1; }, "score 2;flag 2;"},
        {"a fresh match is no event", [] { Snapshot s; s.scene = Scene::menu; return s; }(),
         [](Snapshot& s) { s.scene = Scene::play; s.players[0].energy = 72; s.ammo[0].active = -1; }, "menu-choose 0;"},
        {"Escape from play chooses nothing", inPlay(), [](Snapshot& s) { s.scene = Scene::menu; }, ""},
        {"the frame Escape ends is heard", inPlay(),
         [](Snapshot& s) { s.scene = Scene::menu; s.ammo[2] = {-1, 10, 5, 1, 0}; }, "shot 1;"},
        {"menu cursor", [] { Snapshot s; s.scene = Scene::menu; return s; }(), [](Snapshot& s) { s.menuCursor = 1; }, "menu-move 0;"},
        {"game mode", [] { Snapshot s; s.scene = Scene::menu; return s; }(), [](Snapshot& s) { s.gameMode = 3; }, "menu-move 0;"},
        {"a level chosen", [] { Snapshot s; s.scene = Scene::levels; return s; }(), [](Snapshot& s) { s.selectedLevel = 2; }, "menu-move 0;"},
        {"collision damage turned on", [] { Snapshot s; s.scene = Scene::options; return s; }(),
         [](Snapshot& s) { s.settings.collisionDamage = 1; }, "menu-move 0;"},
        {"the noise effect turned on", [] { Snapshot s; s.scene = Scene::options; return s; }(),
         [](Snapshot& s) { s.settings.noiseEffect = 1; }, "menu-move 0;"},
        {"waiting for the vertical blank turned on", [] { Snapshot s; s.scene = Scene::options; return s; }(),
         [](Snapshot& s) { s.settings.waitVBlank = 1; }, "menu-move 0;"},
        {"the vertical blanks waited for", [] { Snapshot s; s.scene = Scene::options; return s; }(),
         [](Snapshot& s) { s.settings.vblankCount = 2; }, "menu-move 0;"},
        {"the ammo changed", [] { Snapshot s; s.scene = Scene::options; return s; }(), [](Snapshot& s) { s.settings.maxAmmo = 9; }, "menu-move 0;"},
        {"settings saved", [] { Snapshot s; s.scene = Scene::options; return s; }(), [](Snapshot& s) { s.saveLatch = true; }, "saved 0;"},
        {"a save that failed: its notice", [] { Snapshot s; s.scene = Scene::options; return s; }(),
         [](Snapshot& s) { s.saveLatch = true; s.scene = Scene::notice; }, ""},
        {"S still held", [] { Snapshot s; s.scene = Scene::options; s.saveLatch = true; return s; }(), [](Snapshot&) {}, ""},
        {"the title left", [] { Snapshot s; s.scene = Scene::title; return s; }(), [](Snapshot& s) { s.scene = Scene::menu; }, "menu-choose 0;"},
        {"the credits run on", [] { Snapshot s; s.scene = Scene::credits; return s; }(), [](Snapshot& s) { s.menuCursor = 3; }, ""},
    };
    for (const Case& c : cases) {
        // A copy, because the untouched before is needed again as the first argument of the
        // comparison.
        Snapshot after = c.before;
        c.change(after);
        // EXPECT rather than ASSERT, so one failing row does not hide the rows after it; the label
        // tells which row it was.
        EXPECT_EQ(text(eventsBetween(c.before, after)), c.events) << c.what;
    }
}

// One observer serves the whole test, and each observe call replaces what rotorSpeed answers. The
// checks therefore depend on their order: unobserved first, then play, then the scenes without
// flight.
TEST(SoundObserver, TheRotorsTurnWhileTheHelicoptersFlyAndAreStillElsewhere) {
    // Player 1 hovering, player 2 at full speed on both axes: each rotor its own, the hovering one
    // idling but heard. Before the first look, in a menu, and for no player, nothing turns.
    NullPlatform platform;
    // The game is constructed from the platform, so the platform has to be declared first.
    Game game{platform};
    // Index 1 here is player 2, whom rotorSpeed counts from 1. The two axes sit at the limit with
    // opposite signs: a signed sum would cancel to 0, and a plain sum of sizes would pass 1, so
    // the expected 1.0 rules out both.
    game.match.players[1].vx = -SpeedLimit;
    game.match.players[1].vy = SpeedLimit;
    SoundObserver observer;
    // Must stay above the first observe call, since after it there is no unobserved state left to
    // ask about.
    EXPECT_EQ(observer.rotorSpeed(1), 0) << "before the first look";
    observer.observe(game, Scene::play);
    // Player 1's velocity is not set by the test. The idle speed is held between 0.05 and 0.5
    // instead of to one value, so it can be tuned within that range without touching the test.
    EXPECT_GT(observer.rotorSpeed(1), 0.05) << "hovering";
    EXPECT_LT(observer.rotorSpeed(1), 0.5) << "hovering";
    EXPECT_DOUBLE_EQ(observer.rotorSpeed(2), 1.0) << "at full speed";
    // The numbers just outside 1 and 2. A lookup that used player - 1 unchecked would reach
    // outside a two-player array for both of them.
    for (int nobody : {0, 3}) {
        EXPECT_EQ(observer.rotorSpeed(nobody), 0) << "player " << nobody;
    }
    // The test leaves player 2's velocity at the limit, so the zeros here have to come from the
    // scene and not from helicopters that stopped. They also show that the speeds from the play
    // pass are not kept.
    for (Scene scene : {Scene::menu, Scene::notice, Scene::netWait}) {
        observer.observe(game, scene);
        EXPECT_EQ(observer.rotorSpeed(1), 0) << sceneName(scene);
        EXPECT_EQ(observer.rotorSpeed(2), 0) << sceneName(scene);
    }
}

}  // namespace
}  // namespace rvx::sound
