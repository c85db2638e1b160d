// The pilot sees only what his half of the screen shows. Over a recorded stretch of play, changing
// what the screen does not show leaves his keys the same bit for bit: the other helicopter's exact
// place and speed outside the view (inside the same overview marker), shots outside the view, the
// race's heat state, the touch cooldown, the random numbers, the other player's keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bot/computer_players.h"
#include "bot/pilot_random.h"
#include "match/frame.h"
#include "match/game_modes.h"
#include "support/play_fixture.h"
#include "view/camera.h"

namespace rvx::test {
namespace {

constexpr int PilotKeys[5] = {scancode::a, scancode::d, scancode::w, scancode::s, scancode::tab};
constexpr int OtherKeys[5] = {scancode::left, scancode::right, scancode::up, scancode::down, scancode::enter};

struct Moment {
    MatchState match;
    ViewState view;
};

// A level with walls to fly round, the pilot as player 1, player 2 on a fixed round of keys that
// takes him in and out of the pilot's view.
class Blindness : public ::testing::Test, public PlayFixture {
protected:
    Blindness() {
        game.resources.ammoSprite = spriteOf(1, 1, [](int, int) { return 15; });
        game.frontEnd.settings.maxAmmo = 16;
        game.match.lastAmmoSlot = 33;
        for (int c = 20; c < 60; ++c) solid(c, 25);
        for (int r = 5; r < 20; ++r) solid(40, r);
        place(0, 1000, 1000);
        place(1, 5000, 3000);
        player(0).homeX = 100;
        player(0).homeY = 100;
        player(1).homeX = 500;
        player(1).homeY = 300;
        updateCameras(game);
    }

    void otherKeysAt(int frame) {
        const int phase = (frame / 90) % 4;
        hold(scancode::left, phase == 0);
        hold(scancode::up, phase == 1);
        hold(scancode::right, phase == 2);
        hold(scancode::down, phase == 3);
        hold(scancode::enter, frame % 40 < 5);
    }

    // The pilot plays `frames` frames for real; the states he saw are kept.
    std::vector<Moment> record(int mode, int frames) {
        game.frontEnd.gameMode = mode;
        bot::ComputerPlayers pilots(bot::ComputerSetup{{bot::Level::hard, std::nullopt}, 5});
        std::vector<Moment> moments;
        for (int f = 0; f < frames; ++f) {
            moments.push_back({game.match, game.view});
            otherKeysAt(f);
            pilots.pass(Scene::play, game, game.kit.keys());
            playFrame(game);
        }
        return moments;
    }

    // The pilot's five keys in each pass over the moments, each moment changed by `change` first.
    template <class Change>
    std::vector<int> keysOver(const std::vector<Moment>& moments, int mode, Change change) {
        PlayFixture replay;
        replay.game.levels.tileMap = game.levels.tileMap;
        replay.game.frontEnd.gameMode = mode;
        bot::ComputerPlayers pilots(bot::ComputerSetup{{bot::Level::hard, std::nullopt}, 5});
        KeyTable keys;
        std::vector<int> pressed;
        for (const Moment& m : moments) {
            replay.game.match = m.match;
            replay.game.view = m.view;
            change(replay.game);
            pilots.pass(Scene::play, replay.game, keys);
            int bits = 0;
            for (int i = 0; i < 5; ++i) bits |= keys.held[PilotKeys[i]] ? 1 << i : 0;
            pressed.push_back(bits);
        }
        return pressed;
    }
};

// What the pilot's screen does not show, changed at random.
struct HiddenChange {
    bot::PilotRandom random{99};
    int shift = 0;  // 0: within the overview marker; otherwise moved this many pixels (a visible change)
    int outOfView = 0;

    void operator()(Game& g) {
        MatchState& m = g.match;
        const Camera& camera = g.view.cameras[0];
        Player& other = m.players[1];
        if (!inView(other.px, other.py, camera)) {
            ++outOfView;
            // A marker may straddle the view's edge: the new place must stay outside the view.
            const Player was = other;
            for (int attempt = 0; attempt < 20; ++attempt) {
                other = was;
                moveWithinMarker(other.px, other.x10, shift);
                moveWithinMarker(other.py, other.y10, 0);
                if (!inView(other.px, other.py, camera)) break;
            }
            if (inView(other.px, other.py, camera)) other = was;
            other.vx = random.between(-60, 60);
            other.vy = random.between(-60, 60);
            other.facing = random.between(0, 1);
            other.prevX10 = other.x10 - other.vx;
            other.prevY10 = other.y10 - other.vy;
            other.prevPx = other.prevX10 / 10;
            other.prevPy = other.prevY10 / 10;
        }
        if (shift != 0) return;
        if (!inView(m.goalX, m.goalY, camera)) {
            const int wasX = m.goalX, wasY = m.goalY;
            int goalX10 = 0, goalY10 = 0;
            moveWithinMarker(m.goalX, goalX10, 0);
            moveWithinMarker(m.goalY, goalY10, 0);
            if (inView(m.goalX, m.goalY, camera)) {
                m.goalX = wasX;
                m.goalY = wasY;
            }
        }
        // Shots wherever the view does not reach, in free slots of both shares and past the last.
        for (AmmoSlot& slot : m.ammoTable) {
            if (slot.active) continue;
            const int x = random.between(0, 639), y = random.between(0, 399);
            if (inView(x, y, camera) || random.uniform() < 0.5) continue;
            slot = AmmoSlot{-1, x, y, random.between(0, 1), random.between(0, 1)};
        }
        m.raceFirst = -random.between(0, 1);
        m.raceReached1 = -random.between(0, 1);
        m.raceReached2 = -random.between(0, 1);
        m.raceDecided = -random.between(0, 1);
        m.touchCooldown = random.between(0, 10);
        for (int i = 0; i < 5; ++i) g.kit.keys().set(OtherKeys[i], random.uniform() < 0.5);
        for (int i = random.between(0, 5); i > 0; --i) g.kit.rnd();
    }

    // A new place in the same 4-pixel marker (or `by` pixels on), the tenths to match.
    void moveWithinMarker(int& pixel, int& tenths, int by) {
        const int marker = pixel / 4 * 4;
        pixel = std::clamp(marker + random.between(0, 3) + by, 0, 639);
        tenths = 10 * pixel + random.between(0, 9);
    }
};

TEST_F(Blindness, HiddenStateLeavesThePilotsKeysAsTheyWere) {
    for (int mode : {deathmatch, race, captureTheFlag, chase}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        place(0, 1000, 1000);
        place(1, 5000, 3000);
        updateCameras(game);
        const std::vector<Moment> moments = record(mode, 700);
        const std::vector<int> plain = keysOver(moments, mode, [](Game&) {});
        HiddenChange hidden;
        const std::vector<int> changed = keysOver(moments, mode, [&](Game& g) { hidden(g); });
        ASSERT_GT(hidden.outOfView, 100) << "the other helicopter must spend time out of the view";
        int pressing = 0;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            ASSERT_EQ(plain[i], changed[i]) << "pass " << i;
            pressing += plain[i] != 0 ? 1 : 0;
        }
        EXPECT_GT(pressing, 300) << "the pilot must have been flying";
    }
}

TEST_F(Blindness, TheOtherHelicopterOnAnotherMarkerIsSeen) {
    // The same stretch with him two markers off whenever he is out of view: this the overview
    // shows, and the pilot flies otherwise. So the test above would see a pilot that peeked.
    const std::vector<Moment> moments = record(deathmatch, 700);
    const std::vector<int> plain = keysOver(moments, deathmatch, [](Game&) {});
    HiddenChange visible;
    visible.shift = 8;
    const std::vector<int> changed = keysOver(moments, deathmatch, [&](Game& g) { visible(g); });
    EXPECT_NE(plain, changed);
}

}  // namespace
}  // namespace rvx::test
