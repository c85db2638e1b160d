#include "bot/tactics.h"

#include <algorithm>
#include <cmath>

#include "bot/fire_rules.h"
#include "match/flight.h"
#include "match/game_modes.h"

namespace rvx::bot {
namespace {

// Close enough to fight: about a view's width and height, in sight.
constexpr int FightWidth = 110, FightHeight = 72;
constexpr int EngagementGapFrames = 70;
constexpr int AttackDistance = 34;
constexpr int MinimumGap = DeadZone + 1;
constexpr int PopUpGap = 40;
constexpr int FightClimbCap = 24, FightSideCap = 32;
constexpr int HoldRows = 24, HoldFrames = 70;
// How far ahead a moving target's box is carried on.
constexpr int TouchLead = 20;
constexpr int DetourReach = 200;
// How far from a fresh helicopter's base the pilot keeps: further than a view reaches.
constexpr int FreshBaseRadius = 120;

// Reference points whose helicopter box meets a picture of w x h at (x, y).
Box touchBox(double x, double y, int w, int h) {
    const int ix = static_cast<int>(std::lround(x)), iy = static_cast<int>(std::lround(y));
    return Box{ix - 14, iy - 6, ix + w - 1, iy + h - 1};
}
Box goalBox(const SeenPlace& goal) { return touchBox(goal.x, goal.y, 8, 16); }
Box baseBox(int x, int y) { return touchBox(x, y, 16, 16); }
Box helicopterBox(double x, double y) { return touchBox(x, y, 15, 7); }

bool sameMarker(const SeenPlace& a, const SeenPlace& b) {
    return a.x / OverviewScale == b.x / OverviewScale && a.y / OverviewScale == b.y / OverviewScale;
}

// The goal or flag as the pilot knows it: as seen late, but exact once the view has shown it
// where its marker still stands. A goal only moves on when a heat ends, and then its marker moves.
// Aimed at the box round the marker, which is off by a pixel or two, a pilot could touch the goal
// in his mind only, over and over, and circle it for ever.
SeenPlace knownGoal(const Situation& s, Memory& memory) {
    const SeenPlace& late = s.picture.late->goal;
    if (s.now.goal.exact && sameMarker(s.now.goal, late)) memory.goalSeen = s.now.goal;
    if (late.exact || !memory.goalSeen.exact || !sameMarker(memory.goalSeen, late)) return late;
    return memory.goalSeen;
}

int toleranceFor(const Player& own, const RivalEstimate& r) {
    const double far = std::max(std::abs(r.x - own.px), std::abs(r.y - own.py)) / CellSize;
    return std::clamp(static_cast<int>(far / 3), 3, 12);
}

// The field toward him; none when he is close and in a straight line, where the straight way
// serves and a field remade each time he moves a few cells would be dear.
const DistanceField* wayToHim(const Situation& s, RoutePlanner& planner) {
    const Player& own = s.now.own;
    const RivalEstimate& r = s.picture.rival;
    const bool close = std::abs(r.x - own.px) <= FightWidth && std::abs(r.y - own.py) <= FightHeight;
    if (close && lineOfSight(s.walls, own.px, own.py, r.x, r.y)) return nullptr;
    return planner.towardMover(static_cast<int>(r.x), static_cast<int>(r.y), s.frame, toleranceFor(own, r));
}

void faceHim(Objective& o, const RivalEstimate& r) {
    o.face = true;
    o.faceX = r.x;
    o.faceY = r.y;
}

void headFor(Objective& o, const Box& box, const DistanceField* field) {
    o.hasBox = true;
    o.box = box;
    o.touchEnds = true;
    o.field = field;
}

// Makes for the other helicopter's box where he will be, arriving at speed (the chaser's tag, the
// steal of the flag).
void touchHim(Objective& o, const Situation& s, RoutePlanner& planner) {
    const RivalEstimate& r = s.picture.rival;
    headFor(o, helicopterBox(r.x, r.y), wayToHim(s, planner));
    o.boxVx = r.vx;
    o.boxVy = r.vy;
    o.boxLead = TouchLead;
}

// Shots coming at him, as he can read them.
void dodge(Objective& o, const Situation& s) {
    if (!s.profile.dodges) return;
    o.shots = s.picture.shots.data();
    o.shotCount = s.picture.shotCount;
}

bool attackPointUsable(const WallGrid& walls, int ax, int ay, double hisX) {
    if (ax < 0 || ax >= WorldWidth || ay < 0 || ay >= WorldHeight) return false;
    if (walls.solidAtPixel(ax, ay)) return false;
    return rowClear(walls, ay, ax, static_cast<int>(hisX));
}

// A helicopter at rest turns to face him by moving away for the minimum hold and braking towards
// him: it needs that much room behind it, and a pixel more.
int turnRoomFor(const Profile& profile) {
    const int h = profile.minimumHold;
    return (h * h * 4 + 9) / 10 + 1;  // tenths moved: 4 x h x h, there and back
}

// The place on row y to fire at him from, on one side: AttackDistance off, or as far as the open
// cells of the row go less the room to turn round in, but never inside the dead zone.
int attackColumn(const WallGrid& walls, double hisX, int y, int side, int turnRoom) {
    const int from = static_cast<int>(std::lround(hisX));
    int open = 0;
    for (int d = 1; d <= AttackDistance + turnRoom; ++d) {
        const int x = from + side * d;
        if (x < 0 || x >= WorldWidth || walls.solidAtPixel(x, y)) break;
        open = d;
    }
    const int d = std::min(AttackDistance, open - turnRoom);
    return d >= MinimumGap ? from + side * d : -1;
}

// A new engagement draws how to stand against him. Mostly the pilot settles on any row that hits
// him and holds it while it does: two pilots who both do so meet in the rows where each hits
// the other. Sometimes he climbs for the rows above him, which he cannot hit back; sometimes he
// comes in below his rows, out of both lines of fire, and rises into line once close.
Stance drawStance(PilotRandom& random) {
    const double u = random.uniform();
    if (u < 0.6) return Stance::settle;
    if (u < 0.8) return Stance::above;
    return Stance::fromBelow;
}

// The row to hold, less his row. Settled, a pilot in line stays on his row. Out of line, only one
// of the two moves: the one on the left, as both can see. Two pilots who both made for the
// other's row, each seeing the other late, would pass each other and swing to and fro for ever.
// A holder kept out of line too long, or far off, moves all the same.
int rowOffsetFor(Stance stance, double ownRow, const RivalEstimate& r, double gap, bool adjusts, int framesOutOfLine) {
    const double dy = ownRow - r.y;
    const bool inLine = dy >= -3 && dy <= 1;
    const bool holds = !adjusts && std::abs(dy) <= HoldRows && framesOutOfLine < HoldFrames;
    if (holds) return static_cast<int>(std::lround(dy));
    switch (stance) {
        case Stance::above: return -3;
        case Stance::fromBelow: return gap > PopUpGap ? 8 : -1;
        case Stance::settle: break;
    }
    if (inLine) return static_cast<int>(std::lround(dy));
    return dy < 0 ? -3 : 1;
}

bool linedUp(const Situation& s, const RivalEstimate& r) {
    const Player& own = s.now.own;
    FireSight sight{own.px, own.py, own.facing, r.x, r.y, r.exact ? 0.0 : 1.5};
    return inLineOfFire(sight, s.walls);
}

Plan fightPlan(const Situation& s, Memory& memory, RoutePlanner& planner, PilotRandom& random) {
    Plan plan;
    plan.shoot = true;
    Objective& o = plan.objective;
    const Player& own = s.now.own;
    // He is where the pilot believes him, aim error and all.
    RivalEstimate r = s.picture.rival;
    r.y += s.aimError;
    const WallGrid& walls = s.walls;
    const bool close = std::abs(r.x - own.px) <= FightWidth && std::abs(r.y - own.py) <= FightHeight &&
                       lineOfSight(walls, own.px, own.py, r.x, r.y);
    if (!close) {
        // Toward a place beside him on this side rather than onto him: two pilots both making
        // for the other's place pass each other and wheel about for ever.
        // The place must see him along its row, or it is no place to fire from.
        const int side = own.px >= r.x ? 1 : -1;
        const int row = std::clamp(static_cast<int>(std::lround(r.y)), 0, WorldHeight - 1);
        int column = attackColumn(walls, r.x, row, side, turnRoomFor(s.profile));
        if (column < 0) column = attackColumn(walls, r.x, row, -side, turnRoomFor(s.profile));
        const double px = column >= 0 ? column : r.x;
        o.field = planner.towardMover(static_cast<int>(px), static_cast<int>(r.y), s.frame, toleranceFor(own, r));
        o.hasPoint = true;
        o.pointX = px;
        o.pointY = r.y;
        dodge(o, s);
        return plan;
    }
    // Facing him counts only here: further off it would hold the pilot back from closing in.
    faceHim(o, r);
    // Close in, rows are matched slowly: seen late, a fast climb overshoots his row.
    plan.climbCap = FightClimbCap;
    plan.sideCap = FightSideCap;
    if (s.frame - memory.lastCloseFrame > EngagementGapFrames) memory.stance = drawStance(random);
    memory.lastCloseFrame = s.frame;

    const int side = own.px >= r.x ? 1 : -1;
    const double gap = std::abs(own.px - r.x);
    const double dy = own.py - r.y;
    memory.framesOutOfLine = dy >= BandTop && dy <= BandBottom ? 0 : memory.framesOutOfLine + 1;
    const bool adjusts = own.px < r.x || (own.px == r.x && s.now.player == 0);
    memory.rowOffset = rowOffsetFor(memory.stance, own.py, r, gap, adjusts, memory.framesOutOfLine);
    const int turnRoom = turnRoomFor(s.profile);
    // The drawn row first, then the others that hit him; this side first, then the other.
    const int rows[5] = {memory.rowOffset, -1, -3, 1, -4};
    int ax = -1, ay = -1;
    for (int i = 0; i < 5 && ax < 0; ++i) {
        ay = std::clamp(static_cast<int>(std::lround(r.y)) + rows[i], 0, WorldHeight - 1);
        // Where he is now is good enough when the gap suits the shots.
        if (gap >= MinimumGap && gap <= 60 && std::abs(own.vx) <= Thrust && attackPointUsable(walls, own.px + side * turnRoom, ay, r.x)) {
            ax = own.px;
        }
        for (int k = 0; k < 2 && ax < 0; ++k) ax = attackColumn(walls, r.x, ay, k == 0 ? side : -side, turnRoom);
    }
    if (ax < 0) {
        o.field = planner.towardMover(static_cast<int>(r.x), static_cast<int>(r.y), s.frame, 3);
        o.hasPoint = true;
        o.pointX = r.x;
        o.pointY = r.y + memory.rowOffset;
    } else {
        o.hasPoint = true;
        o.pointX = ax;
        o.pointY = ay;
        // In sight of him is not always in a straight line to the place to fire from.
        if (!lineOfSight(walls, own.px, own.py, ax, ay)) o.field = planner.towardMover(ax, ay, s.frame, 1);
    }
    plan.committed = linedUp(s, r);
    (void)plan.committed;
    return plan;
}

Plan chasePlan(const Situation& s, RoutePlanner& planner) {
    Plan plan;
    Objective& o = plan.objective;
    const RivalEstimate& r = s.picture.rival;
    if (s.picture.late->ownIsChaser) {
        touchHim(o, s, planner);
        return plan;
    }
    // Fleeing; a shot-down chaser starts again at his base.
    plan.shoot = true;
    o.field = planner.awayFrom(static_cast<int>(r.x), static_cast<int>(r.y), s.frame);
    o.keepAway = true;
    o.awayX = r.x;
    o.awayY = r.y;
    o.awayVx = r.vx;
    o.awayVy = r.vy;
    o.awayRadius = 90;
    o.awayWeight = 300;
    dodge(o, s);
    return plan;
}

Plan racePlan(const Situation& s, Memory& memory, RoutePlanner& planner) {
    Plan plan;
    const SeenPlace goal = knownGoal(s, memory);
    const int markerX = goal.x / OverviewScale, markerY = goal.y / OverviewScale;
    if (memory.touchedGoal && (markerX != memory.touchedGoalX || markerY != memory.touchedGoalY)) {
        memory.touchedGoal = false;  // the goal has moved on
    }
    const Box box = goalBox(goal);
    // A touch is judged on the goal as the view shows it now: a goal goes on being there, and
    // its marker on the overview is off by a pixel or two, enough to believe in a touch that
    // missed and wait for ever for a heat that was never begun. Touching, the goal is in view.
    const SeenPlace& goalNow = s.now.goal;
    if (goalNow.exact && goalBox(goalNow).contains(s.now.own.px, s.now.own.py)) {
        memory.touchedGoal = true;
        memory.touchedGoalX = markerX;
        memory.touchedGoalY = markerY;
    }
    Objective& o = plan.objective;
    if (memory.touchedGoal) {
        // Nothing to gain from him now; wait where the next goal is nearest on the whole.
        const Box spot = Box{memory.waitX - 4, memory.waitY - 4, memory.waitX + 4, memory.waitY + 4};
        o.field = planner.towardBox(spot);
        o.hasBox = true;
        o.box = spot;
        return plan;
    }
    headFor(o, box, planner.towardBox(box));
    return plan;
}

Plan flagPlan(const Situation& s, Memory& memory, RoutePlanner& planner, PilotRandom& random) {
    const Seen& late = *s.picture.late;
    const Player& own = s.now.own;
    const RivalEstimate& r = s.picture.rival;
    const bool ownCarries = s.now.ownCarriesFlag;
    // He carries it as last seen, or took it from the own helicopter since.
    const bool heCarries = !ownCarries && late.flagCarried && (!late.ownCarriesFlag || s.now.flagCarried);
    Plan plan;
    Objective& o = plan.objective;
    if (ownCarries) {
        plan.shoot = true;
        const Box home = baseBox(own.homeX, own.homeY);
        // The way round him matters only where he is near enough to be met, and waits for him:
        // round a helicopter on the move the way would be stale before it was made.
        const bool heIsNear = std::abs(r.x - own.px) + std::abs(r.y - own.py) < DetourReach &&
                              std::abs(r.vx) + std::abs(r.vy) < 1.5;
        headFor(o, home,
                heIsNear ? planner.towardBoxAvoiding(home, static_cast<int>(r.x), static_cast<int>(r.y), s.frame)
                         : planner.towardBox(home));
        o.keepAway = true;
        o.awayX = r.x;
        o.awayY = r.y;
        o.awayVx = r.vx;
        o.awayVy = r.vy;
        o.awayRadius = 40;
        o.awayWeight = 20;
        o.touchPenalty = 400;
        dodge(o, s);
        return plan;
    }
    if (heCarries) {
        // Touch him to take it, shooting as he comes into line.
        plan.shoot = true;
        touchHim(o, s, planner);
        return plan;
    }
    plan.shoot = true;
    const Box flag = goalBox(knownGoal(s, memory));
    headFor(o, flag, planner.towardBox(flag));
    (void)random;
    return plan;
}

// While the other helicopter is fresh from a re-entry, where the mode would send the pilot at him
// he turns away from his base instead. Making for a goal, a flag or the own base goes on.
void leaveHimAlone(Plan& plan, const Situation& s, RoutePlanner& planner) {
    const bool huntsHim = s.now.gameMode == deathmatch || (s.now.gameMode == chase && s.picture.late->ownIsChaser);
    if (!huntsHim) return;
    const SeenPlace& base = s.now.otherHome;
    Objective o;
    o.field = planner.awayFrom(base.x, base.y, s.frame);
    o.keepAway = true;
    o.awayX = base.x;
    o.awayY = base.y;
    o.awayRadius = FreshBaseRadius;
    o.awayWeight = 300;
    dodge(o, s);
    plan.objective = o;
    plan.climbCap = plan.sideCap = 60;
}

}  // namespace

bool lineOfSight(const WallGrid& walls, double x1, double y1, double x2, double y2) {
    const double length = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    const int steps = std::max(1, static_cast<int>(length / 4));
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        if (walls.solidAtPixel(static_cast<int>(x1 + (x2 - x1) * t), static_cast<int>(y1 + (y2 - y1) * t))) return false;
    }
    return true;
}

void findWaitingSpot(const WallGrid& walls, Memory& memory) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int row = 0; row < WorldRows; ++row) {
        for (int column = 0; column < WorldColumns; ++column) {
            if (walls.solid(column, row)) continue;
            sx += column;
            sy += row;
            ++n;
        }
    }
    if (n == 0) return;
    const double cx = sx / n, cy = sy / n;
    double best = 1e18;
    for (int row = 0; row < WorldRows; ++row) {
        for (int column = 0; column < WorldColumns; ++column) {
            if (walls.solid(column, row)) continue;
            const double d = (column - cx) * (column - cx) + (row - cy) * (row - cy);
            if (d < best) {
                best = d;
                memory.waitX = column * CellSize + 4;
                memory.waitY = row * CellSize + 4;
            }
        }
    }
}

Plan planFor(const Situation& s, Memory& memory, RoutePlanner& planner, PilotRandom& random) {
    Plan plan;
    switch (s.now.gameMode) {
        case chase: plan = chasePlan(s, planner); break;
        case race: plan = racePlan(s, memory, planner); break;
        case captureTheFlag: plan = flagPlan(s, memory, planner, random); break;
        default: plan = fightPlan(s, memory, planner, random); break;
    }
    if (s.otherFresh) leaveHimAlone(plan, s, planner);
    if (s.holdFire) plan.shoot = false;
    return plan;
}

}  // namespace rvx::bot
