// The computer pilot through the program, headless, on levels made here: a person sitting at his
// base is not shot down again in his first two seconds back, at any level of the computer; a pilot
// started in a nook whose only opening is its corner gets out of it without touching a wall; one
// under a ceiling creeps up to a goal a pixel off; and two computers racing decide heat
// after heat, in the open and started in such nooks.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/fixture_data.h"
#include "support/state_json.h"

namespace rvx::test {
namespace {

// Passes a helicopter back from its re-entry is left alone by the computer: two seconds.
constexpr long FreshPasses = 140;

BloxGrid solidGrid() {
    BloxGrid grid;
    grid.fill(1);
    return grid;
}

// A room of 14 x 8 cells, (31, 21) to (44, 28), and above each of its top corners a nook of one
// cell that meets it only corner to corner: (30, 20) at the room's cell (31, 21), (45, 20) at
// (44, 21). Walled on all four sides, a nook is left through that corner alone, both axes
// crossing into the room in the same frame, which no single move from rest does unless the
// helicopter happens to stand just so; the pilot's distance fields never step past a corner, so
// to them the nook leads nowhere.
constexpr int LeftNookX = 30, RightNookX = 45, NookY = 20;
BloxGrid cornerNooksGrid() {
    BloxGrid grid = solidGrid();
    for (int x = 31; x <= 44; ++x) {
        for (int y = 21; y <= 28; ++y) grid[bloxIndex(x, y)] = 0;
    }
    grid[bloxIndex(LeftNookX, NookY)] = 0;
    grid[bloxIndex(RightNookX, NookY)] = 0;
    return grid;
}

// A room of 9 x 2 cells, (36, 31) to (44, 32); above its middle a shaft of one cell, (40, 30),
// under a ceiling of one cell, (40, 29), and above that a pocket, (40, 28). A goal in the pocket
// is touched from the shaft's top rows only: a few pixels under the ceiling, closer than any
// full push of the direction keys stops.
BloxGrid ceilingShaftGrid() {
    BloxGrid grid = solidGrid();
    for (int x = 36; x <= 44; ++x) {
        for (int y = 31; y <= 32; ++y) grid[bloxIndex(x, y)] = 0;
    }
    grid[bloxIndex(40, 30)] = 0;
    grid[bloxIndex(40, 28)] = 0;
    return grid;
}

bool inRoom(long x, long y) { return x / 8 >= 31 && x / 8 <= 44 && y / 8 >= 21 && y / 8 <= 28; }

// From the title into the first frame of a new match in game mode `mode`, with the time of day
// the start places and the goal are drawn from set to `clock`.
std::string newMatch(long clock, int mode) {
    std::string script = "clock " + std::to_string(clock) + "\nuntil title\npress enter\nuntil menu\nwait 1\n";
    for (int i = 0; i < mode; ++i) script += "press right\nwait 2\n";
    return script + "press enter\nuntil play\nstate start.json\n";
}

// A line of the sound log: "PASS EVENT PLAYER".
struct Heard {
    long pass = 0;
    std::string event;
    int player = 0;
};

class FairPilotScenario : public ::testing::Test {
protected:
    void SetUp() override {
        dir = scratchDir("fair-pilot");
        writePlainMatchPictures(dir);
    }

    // Plays `script` on a level of `grid` with the computer flying as `computer` says, and reads
    // back the sound log. Collision damage is on, so that a wall contact is heard as a scrape.
    ProgramRun run(const BloxGrid& grid, const std::string& script, const std::string& computer) {
        const Bytes level = levelFile({chunk("NAME", text("Test")), chunk("BLOX", bloxBytes(grid)), chunk("FEND", {})});
        writeDataSet(dir, {{"test.lvl", level}}, settingsText(1, 0, 0, 1, 15));
        writeFile(dir / "script.txt", script);
        std::filesystem::remove(dir / "sound.log");
        ProgramRun r = runRotorvex({"--headless", "--data", ".", "--script", "script.txt", "--sound-log", "sound.log",
                                    "--computer", computer, "--max-passes", "100000"},
                                   dir);
        log.clear();
        std::istringstream lines(readFile(dir / "sound.log"));
        for (Heard h; lines >> h.pass >> h.event >> h.player;) log.push_back(h);
        return r;
    }
    // The passes at which the log has `event` for `player`, in order.
    std::vector<long> heard(const std::string& event, int player) const {
        std::vector<long> passes;
        for (const Heard& h : log) {
            if (h.event == event && h.player == player) passes.push_back(h.pass);
        }
        return passes;
    }
    long field(const std::string& state, int player, const char* key) {
        return playerField(readFile(dir / state), player, key);
    }
    long number(const std::string& state, const char* key) { return jsonNumber(readFile(dir / state), key); }

    std::filesystem::path dir;
    std::vector<Heard> log;
};

TEST_F(FairPilotScenario, APersonSittingAtHisBaseIsNotShotDownInHisFirstTwoSecondsBack) {
    // Player 1 presses nothing for a minute of Deathmatch in an open arena (clock 0 puts his base
    // at (178, 26), the computer's at (385, 258)): each shot-down puts him back at his base,
    // where he sat, at full energy.
    for (const std::string level : {"easy", "normal", "hard"}) {
        SCOPED_TRACE("--computer 2:" + level);
        const ProgramRun r = run(walledGrid(), newMatch(0, 0) + "wait 4200\nend\n", "2:" + level);
        ASSERT_EQ(r.exitCode, 0) << r.errorText;
        const std::vector<long> downs = heard("down", 1);
        // He is shot down all the same, only not while fresh: enough times to see several returns.
        ASSERT_GE(downs.size(), 3u) << "too few shot-downs of player 1 to show anything";
        std::size_t early = 0, first = 0;
        for (std::size_t i = downs.size() - 1; i > 0; --i) {
            if (downs[i] - downs[i - 1] > FreshPasses) continue;
            ++early;
            first = i;
        }
        EXPECT_EQ(early, 0u) << "shot down again within " << FreshPasses << " passes of " << early << " of his "
                             << downs.size() - 1 << " returns; the first time at pass " << downs[first] << ", "
                             << downs[first] - downs[first - 1] << " passes after he was back at his base";
    }
}

// Clock 14131 starts player 2 in the left nook at (242, 166), with player 1 at (317, 219) and the
// goal at (359, 196), at the room's far end. From there every shortest press of a direction runs
// into a wall at easy; at normal and hard the moves that stay off the walls stay in the nook, and
// to a pilot choosing one move at a time none does better than staying where he is.
constexpr long NookClock = 14131;
constexpr int NookStartX = 242, NookStartY = 166;

TEST_F(FairPilotScenario, APilotStartedInANookOpenOnlyAtItsCornerGetsOutWithoutTouchingAWall) {
    for (const std::string level : {"easy", "normal", "hard"}) {
        SCOPED_TRACE("--computer 2:" + level);
        const ProgramRun r = run(cornerNooksGrid(), newMatch(NookClock, 2) + "wait 2100\nend\n", "2:" + level);
        ASSERT_EQ(r.exitCode, 0) << r.errorText;
        ASSERT_EQ(number("start.json", "gameMode"), 2);
        ASSERT_EQ(field("start.json", 1, "homeX"), NookStartX);
        ASSERT_EQ(field("start.json", 1, "homeY"), NookStartY);
        ASSERT_TRUE(inRoom(field("start.json", 0, "homeX"), field("start.json", 0, "homeY")));
        const long goalX = number("start.json", "goalX"), goalY = number("start.json", "goalY");
        ASSERT_TRUE(inRoom(goalX, goalY)) << goalX << ", " << goalY;

        // Player 1 never gets there, so the heat stays open and player 2's arrival is heard once.
        const std::vector<long> goals = heard("goal", 2), scrapes = heard("scrape", 2);
        EXPECT_EQ(goals.size(), 1u) << "player 2 never got from the nook to the goal at " << goalX << ", " << goalY;
        EXPECT_TRUE(scrapes.empty()) << "player 2 touched a wall at pass " << scrapes.front();
    }
}

// Clock 6087 puts the goal in the pocket at (320, 225), player 1 at (322, 259) and player 2 at
// (298, 259) in the room below: a touch needs player 2 on row 240, the shaft's top row, right
// under the ceiling.
TEST_F(FairPilotScenario, APilotUnderACeilingWithTheGoalAPixelOffCreepsUpToIt) {
    for (const std::string level : {"easy", "normal", "hard"}) {
        SCOPED_TRACE("--computer 2:" + level);
        const ProgramRun r = run(ceilingShaftGrid(), newMatch(6087, 2) + "wait 2100\nend\n", "2:" + level);
        ASSERT_EQ(r.exitCode, 0) << r.errorText;
        ASSERT_EQ(number("start.json", "goalX"), 320);
        ASSERT_EQ(number("start.json", "goalY"), 225);
        ASSERT_EQ(field("start.json", 1, "homeX"), 298);
        ASSERT_EQ(field("start.json", 1, "homeY"), 259);
        const std::vector<long> goals = heard("goal", 2), scrapes = heard("scrape", 2);
        EXPECT_EQ(goals.size(), 1u) << "player 2 never got up to the goal under the ceiling";
        EXPECT_TRUE(scrapes.empty()) << "player 2 touched a wall at pass " << scrapes.front();
    }
}

// Two computers racing decide a heat every few seconds, so a minute holds many; few means a heat
// that hung: one of them stuck at his start, or waiting for the next goal after a touch he only
// believed in while the other waits for him.
TEST_F(FairPilotScenario, TwoComputersRacingDecideTheirHeats) {
    struct Case {
        const char* what;
        BloxGrid grid;
        long clock;
        std::string computers;
        int home1X, home1Y, home2X, home2Y;
    };
    const Case cases[] = {
        // Clock 0 puts the bases at (178, 26) and (385, 258) and the first goal at (254, 188).
        // Nothing is in the way here: a heat can hang only on a touch misjudged, one taken where
        // the goal's marker on the overview stands, a pixel or two off the goal itself.
        {"open arena", walledGrid(), 0, "1:hard,2:normal", 178, 26, 385, 258},
        // Clock 24078 starts player 1 in the left nook and player 2 in the right one, with the
        // goal in the room at (308, 193); each level in each nook.
        {"from the nooks", cornerNooksGrid(), 24078, "1:hard,2:normal", 246, 167, 364, 164},
        {"from the nooks, the other way round", cornerNooksGrid(), 24078, "1:normal,2:hard", 246, 167, 364, 164},
        // Clock 25314 starts player 2 at (365, 162), where hard drifts to the nook's wall before
        // its first field is made; from there the nook's cells are out of every field's reach,
        // and only the straight way tells the way out of it from the way further in.
        {"from the nooks, drifted first", cornerNooksGrid(), 25314, "1:normal,2:hard", 245, 163, 365, 162},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", --computer " + c.computers);
        const ProgramRun r = run(c.grid, newMatch(c.clock, 2) + "wait 4200\nstate end.json\nend\n", c.computers);
        ASSERT_EQ(r.exitCode, 0) << r.errorText;
        ASSERT_EQ(number("start.json", "gameMode"), 2);
        ASSERT_EQ(field("start.json", 0, "homeX"), c.home1X);
        ASSERT_EQ(field("start.json", 0, "homeY"), c.home1Y);
        ASSERT_EQ(field("start.json", 1, "homeX"), c.home2X);
        ASSERT_EQ(field("start.json", 1, "homeY"), c.home2Y);
        // A heat is decided when the second of them reaches the goal: the first to get there scores.
        const std::size_t heats = heard("score", 1).size() + heard("score", 2).size();
        EXPECT_GE(heats, 5u) << "heats decided in a minute: " << heats << "; at the end the goal at "
                             << number("end.json", "goalX") << ", " << number("end.json", "goalY")
                             << ", reached by player 1: " << (number("end.json", "raceReached1") != 0)
                             << ", by player 2: " << (number("end.json", "raceReached2") != 0) << "; player 1 at "
                             << field("end.json", 0, "px") << ", " << field("end.json", 0, "py") << ", player 2 at "
                             << field("end.json", 1, "px") << ", " << field("end.json", 1, "py");
    }
}

}  // namespace
}  // namespace rvx::test
