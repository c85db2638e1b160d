// One computer pilot: from what his screen shows each pass to the five keys he holds.
#pragma once

#include <array>
#include <cstdint>

#include "bot/computer_players.h"
#include "bot/late_picture.h"
#include "bot/pilot_random.h"
#include "bot/profiles.h"
#include "bot/route_planner.h"
#include "bot/rollout.h"
#include "bot/seen.h"
#include "bot/tactics.h"
#include "bot/truce.h"
#include "bot/way_out.h"

namespace rvx::bot {

struct PilotKeys {
    StickKeys stick;
    bool fire = false;
    bool operator==(const PilotKeys&) const = default;
};

class Pilot {
public:
    Pilot(Level level, std::uint64_t seed);

    // The keys for this pass, from what the screen shows now.
    PilotKeys decide(const Seen& now);
    // A new match: nothing of the last one is remembered.
    void forget();

    const Profile& profile() const { return profile_; }
    // Whether the next pass's Seen should hold the level's walls.
    bool wantsLevel() const { return !levelKnown_; }

private:
    // The move for the next hold: the one-move controller's, or the next of a way out.
    void chooseMove(const Seen& now, const Plan& plan, const WallGrid& walls, bool whereExpected);
    // Whether the controller's choice leaves him where he is: no progress for StallFrames, or
    // not a single move that gets anywhere.
    bool stalled(const Choice& choice, const Plan& plan, const Player& own);
    // A search for a way out from where he rests, beginning this pass.
    void startWayOut(const Player& own, int hold, SpeedCap cap);
    bool fireNow(const Seen& now, const WallGrid& walls, const LatePicture& picture, const Plan& plan, int facing);
    // Notes a fire press of this pass, its shot due to reach him at pass `arrival`.
    bool fired(int arrival);
    // Fire presses whose shots have not reached him yet.
    int shotsUnderWay() const;

    Profile profile_;
    std::uint64_t seed_;
    PilotRandom random_;
    SeenHistory history_;
    RoutePlanner planner_;
    bool levelKnown_ = false;
    Memory memory_;
    Truce truce_;
    Intent intent_;
    SpeedCap cap_;    // the caps the intent was chosen with
    Player expected_;  // where this pass's keys take the own helicopter
    int holdLeft_ = 0;
    // Getting nowhere: the objective's key, its best score and when it was last bettered.
    std::uint64_t progressKey_ = 0;
    double bestScore_ = 0;
    int lastProgress_ = 0;
    enum class Escape { none, braking, searching, following } escape_ = Escape::none;
    WayOut wayOut_;
    std::size_t nextStep_ = 0;
    int frame_ = 0;
    double aimError_ = 0;
    bool linedUp_ = false;
    bool takingThisChance_ = false;
    int fireLeft_ = 0;
    // By pass, the pass each recent fire press's shot reaches him (a shot crosses the level in 92).
    std::array<int, 128> arrivals_{};
};

}  // namespace rvx::bot
