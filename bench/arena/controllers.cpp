/*
 * Turns a name into a Controller that answers each Seen with the keys to hold. The pilot
 * controller passes each call on to bot::Pilot and alone asks for the level's walls; the others
 * are fixed baselines. The random and greedy ones keep state from call to call (a countdown, a
 * history), so each side needs its own object and one decide() a frame. A level's name is tried
 * first, and a name that matches nothing gives the idle controller.
 */
#include "arena/controllers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>

#include "bot/fire_rules.h"
#include "bot/pilot_random.h"
#include "match/game_modes.h"

namespace rvx::arena {
namespace {

using bot::PilotKeys;
using bot::Seen;

class PilotController : public Controller {
public:
    PilotController(bot::Level level, std::uint64_t seed) : pilot_(level, seed) {}
    PilotKeys decide(const Seen& seen) override { return pilot_.decide(seen); }
    bool wantsLevel() const override { return pilot_.wantsLevel(); }

private:
    bot::Pilot pilot_;
};

class IdleController : public Controller {
public:
    PilotKeys decide(const Seen&) override { return {}; }
};

class RandomController : public Controller {
public:
    explicit RandomController(std::uint64_t seed) : random_(seed) {}
    PilotKeys decide(const Seen&) override {
        // The count starts at 0, so the first call draws. A draw of 5 serves that call and the
        // next four, and the sixth draws anew.
        if (--left_ <= 0) {
            left_ = random_.between(5, 30);
            keys_.stick = {random_.uniform() < 0.5, random_.uniform() < 0.5, random_.uniform() < 0.5, random_.uniform() < 0.5};
            keys_.fire = random_.uniform() < 0.5;
        }
        return keys_;
    }

private:
    bot::PilotRandom random_;
    PilotKeys keys_;
    int left_ = 0;
};

// Straight at the target, no path, no care for walls.
class GreedyController : public Controller {
public:
    explicit GreedyController(int delay) : delay_(delay) {}
    PilotKeys decide(const Seen& now) override {
        // The newest view goes in before the old ones are dropped, so a delay of 0 leaves the
        // front as the present one. With 14 the front is 14 calls old, or the very first view
        // until 15 have come. His own place and speed are taken from `now`, without delay.
        history_.push_back(now);
        while (static_cast<int>(history_.size()) > delay_ + 1) history_.pop_front();
        const Seen& late = history_.front();
        const Player& own = now.own;
        double tx = late.other.x, ty = late.other.y;
        bool flee = false;
        switch (late.gameMode) {
            case race: tx = late.goal.x + 4; ty = late.goal.y + 8; break;
            case chase: flee = !late.ownIsChaser; break;
            case captureTheFlag:
                if (now.ownCarriesFlag) {
                    tx = own.homeX + 8;
                    ty = own.homeY + 8;
                } else if (!late.flagCarried) {
                    tx = late.goal.x + 4;
                    ty = late.goal.y + 8;
                }
                break;
            default: break;
        }
        PilotKeys keys;
        const double sign = flee ? -1 : 1;
        steerAxis(sign * (tx - own.px), own.vx, keys.stick.left, keys.stick.right);
        steerAxis(sign * (ty - own.py), own.vy, keys.stick.up, keys.stick.down);
        const int facing = keys.stick.right ? 1 : keys.stick.left ? 0 : own.facing;
        const double dx = late.other.x - own.px, dy = own.py - late.other.y;
        // Facing follows the stick chosen just above, so a turn begun on this frame counts. dy is
        // positive when the other is higher up.
        keys.fire = (facing == 1 ? dx > 0 : dx < 0) && dy >= bot::BandTop && dy <= bot::BandBottom;
        return keys;
    }

private:
    static constexpr int Cruise = 30;  // tenths of a pixel a frame
    static void steerAxis(double towards, int velocity, bool& negative, bool& positive) {
        // Full cruise is wanted from 7.5 pixels away, less when nearer: 5 pixels off asks for 20,
        // and speeds of 18 to 22 then press nothing, which keeps the keys from flickering.
        const int wanted = static_cast<int>(std::clamp(towards * 4.0, -static_cast<double>(Cruise), static_cast<double>(Cruise)));
        if (wanted < velocity - 2) negative = true;
        if (wanted > velocity + 2) positive = true;
    }
    int delay_;
    std::deque<Seen> history_;
};

}  // namespace

bool isPilot(const std::string& name) { return bot::levelFromName(name).has_value(); }

std::unique_ptr<Controller> makeController(const std::string& name, std::uint64_t seed) {
    if (auto level = bot::levelFromName(name)) return std::make_unique<PilotController>(*level, seed);
    if (name == "random") return std::make_unique<RandomController>(seed);
    if (name == "greedy") return std::make_unique<GreedyController>(0);
    if (name == "greedy14") return std::make_unique<GreedyController>(14);
    return std::make_unique<IdleController>();
}

}  // namespace rvx::arena
