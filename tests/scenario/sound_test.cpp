// The sound log through the program, headless: each event of a scripted frame at the pass whose
// state capture first shows what caused it, once, for the player it concerns; and a run with the
// log plays the same game as one without.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixture_data.h"
#include "support/state_json.h"

namespace rvx::test {
namespace {

// Free only along the bottom row: the homes and the goal are drawn on it, a helicopter held down
// flies along the world's bottom edge (y 399), where it overlaps the goal, the homes and the other
// helicopter wherever their x meet; the tiles above are a ceiling to scrape.
BloxGrid bottomRowGrid() {
    BloxGrid grid;
    grid.fill(1);
    for (int x = 0; x < WorldColumns; ++x) grid[bloxIndex(x, WorldRows - 1)] = 0;
    return grid;
}

Bytes levelOf(const std::string& name, const BloxGrid& grid) {
    return levelFile({chunk("NAME", text(name)), chunk("BLOX", bloxBytes(grid)), chunk("FEND", {})});
}

// Where the bottom-row level's match starts: drawn at random from the time of day, so fixed by
// setting it (whatever the mode); the flights of the mode tests are planned on these places.
struct World {
    int clock;
    int home1X, home2X, goalX;
};
constexpr World farApart{0, 407, 25, 541};
// The flag lies 10 pixels right of player 1's base: flying right he reaches it still on his base.
constexpr World flagBesideHome1{100, 165, 402, 189};

// From the title into the first frame of a new match, with the game mode moved right n times.
std::string newMatch(int modeSteps = 0, const World& world = farApart) {
    std::string script = "clock " + std::to_string(world.clock) + "\nuntil title\npress enter\nuntil menu\nwait 1\n";
    for (int i = 0; i < modeSteps; ++i) script += "press right\nwait 2\n";
    return script + "press enter\nuntil play\n";
}

// Both helicopters down to the world's bottom edge and left to its corner, (0, 399), at rest;
// then player 1 turned right (A and D together cancel).
const char* const toBottomLeft =
    "down s\ndown down\ndown a\ndown left\nwait 200\nup s\nup down\nup a\nup left\nwait 1\n"
    "down a\ndown d\nwait 1\nup a\nup d\n";

// Player 2 from rest n frames right and n frames left: 0.4 n^2 pixels on, at rest, facing left.
std::string player2Steps(int n) {
    return "down right\nwait " + std::to_string(n) + "\nup right\ndown left\nwait " + std::to_string(n) + "\nup left\n";
}

// A line of the sound log, as "PASS EVENT PLAYER".
using Heard = std::string;
Heard heard(long pass, const std::string& event, int player) {
    return std::to_string(pass) + " " + event + " " + std::to_string(player);
}

std::string sceneOf(const std::string& state) {
    const std::string key = "\"scene\":\"";
    const std::size_t at = state.find(key) + key.size();
    return state.substr(at, state.find('"', at) - at);
}

class SoundScenario : public ::testing::Test {
protected:
    void SetUp() override {
        dir = scratchDir("sound");
        writePlainMatchPictures(dir);
    }

    // A state capture at each of the next n passes, read back by pass after the run.
    std::string watch(int passes) {
        std::string script;
        for (int i = 0; i < passes; ++i) script += "state w" + std::to_string(watched_++) + ".json\nwait 1\n";
        return script;
    }
    // A capture of this pass alone, for a step to be found by.
    std::string mark(const std::string& name) { return "state " + name + ".json\n"; }

    ProgramRun run(const std::string& script, bool soundLog = true) {
        writeDataSet(dir, {{"test.lvl", levelOf("Test", bottomRowGrid())}, {"other.lvl", levelOf("Other", bottomRowGrid())}},
                     settings);
        writeFile(dir / "script.txt", script);
        std::filesystem::remove(dir / "sound.log");
        std::vector<std::string> args = {"--headless", "--data", ".", "--script", "script.txt"};
        if (soundLog) args.insert(args.end(), {"--sound-log", "sound.log"});
        ProgramRun r = runRotorvex(args, dir);
        log.clear();
        std::istringstream lines(readFile(dir / "sound.log"));
        for (std::string line; std::getline(lines, line);) log.push_back(line);
        // This run's watched states; each script numbers its own, and they go once read.
        states.clear();
        std::vector<std::filesystem::path> watchedFiles;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("w") && name.ends_with(".json")) watchedFiles.push_back(entry.path());
        }
        for (const auto& path : watchedFiles) {
            const std::string state = readFile(path);
            states[jsonNumber(state, "pass")] = state;
            std::filesystem::remove(path);
        }
        return r;
    }

    // The match at `pass` is in `mode` and starts where the flights were planned for.
    ::testing::AssertionResult startsAsPlanned(long pass, int mode, const World& world = farApart) {
        const long places[] = {field(pass, 0, "homeX"), field(pass, 1, "homeX"), number(pass, "goalX")};
        if (number(pass, "gameMode") != mode || places[0] != world.home1X || places[1] != world.home2X ||
            places[2] != world.goalX) {
            return ::testing::AssertionFailure() << "mode " << number(pass, "gameMode") << ", homes at " << places[0] << " and "
                                                 << places[1] << ", goal at " << places[2];
        }
        return ::testing::AssertionSuccess();
    }
    long passOf(const std::string& markName) { return jsonNumber(readFile(dir / (markName + ".json")), "pass"); }
    const std::string& state(long pass) {
        static const std::string none;
        auto at = states.find(pass);
        if (at == states.end()) ADD_FAILURE() << "no state watched at pass " << pass;
        return at == states.end() ? none : at->second;
    }
    long field(long pass, int player, const char* key) { return playerField(state(pass), player, key); }
    long number(long pass, const char* key) { return jsonNumber(state(pass), key); }

    // The first watched pass from `from` on whose state shows `shows` while the pass before did
    // not: the pass at which the frame that did it is heard. -1 when none.
    long firstShowing(long from, const std::function<bool(const std::string&)>& shows) {
        for (auto at = states.lower_bound(from); at != states.end(); ++at) {
            auto before = states.find(at->first - 1);
            if (before != states.end() && shows(at->second) && !shows(before->second)) return at->first;
        }
        return -1;
    }
    long firstShowing(long from, int player, const char* key, long value) {
        return firstShowing(from, [=](const std::string& s) { return playerField(s, player, key) == value; });
    }

    // The log's lines from pass `from` to pass `to`, each pass's events in alphabetical order, so
    // that the comparison asks which events a pass has and not in what order the log names them.
    std::vector<Heard> logBetween(long from, long to = std::numeric_limits<long>::max()) const {
        std::map<long, std::vector<Heard>> byPass;
        for (const Heard& line : log) {
            const long pass = std::stol(line);
            if (pass >= from && pass <= to) byPass[pass].push_back(line);
        }
        std::vector<Heard> out;
        for (auto& entry : byPass) {
            std::sort(entry.second.begin(), entry.second.end());
            out.insert(out.end(), entry.second.begin(), entry.second.end());
        }
        return out;
    }
    static std::vector<Heard> sorted(std::vector<Heard> lines) {
        std::stable_sort(lines.begin(), lines.end(), [](const Heard& a, const Heard& b) {
            const long pa = std::stol(a), pb = std::stol(b);
            return pa != pb ? pa < pb : a < b;
        });
        return lines;
    }

    std::filesystem::path dir;
    std::string settings = settingsText(1, 0, 0, 1, 15);
    std::vector<Heard> log;
    std::map<long, std::string> states;

private:
    int watched_ = 0;
};

// A slot of `player` (0, 1) in flight in the state.
bool hasShotOf(const std::string& state, int player) {
    for (int i = 0; i < AmmoSlots; ++i) {
        if (jsonNumber(state, "active", i) != 0 && jsonNumber(state, "owner", i) == player) return true;
    }
    return false;
}

TEST_F(SoundScenario, EachShotIsHeardInTheFrameItIsFiredAndEachHitInTheFrameItStrikes) {
    struct Case {
        const char* what;
        int shooter;
        int player2Steps;  // player 2 this many frames right and left from the corner
        int frames;        // the fire key held so many frames
        bool escapes;      // Escape held with the fire key: that frame is the match's last
    };
    const Case cases[] = {
        {"player 1 at player 2, 40 pixels right", 0, 10, 1, false},
        {"player 2 at player 1, 40 pixels left", 1, 10, 1, false},
        // A shot moves from 7 to 14 in its first frame, into the box of player 2 at 6 (2-16):
        // fired and freed by its hit in one frame, drawn all the same. Held, each next shot takes
        // the same slot, from the same place, and is gone again in its frame.
        {"point blank: fired and striking in one frame", 0, 4, 1, false},
        {"point blank, held: a shot and a hit every frame", 0, 4, 5, false},
        // The Escape frame is played to its end and shown with the new shot in it.
        {"in the frame Escape ends the match", 0, 10, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int target = 1 - c.shooter;
        const std::string key = c.shooter == 0 ? "tab" : "enter";
        const std::string fire = c.escapes ? "down " + key + "\npress esc\n" + watch(12)
                                           : "down " + key + "\n" + watch(c.frames) + "up " + key + "\n" + watch(12);
        ProgramRun r = run(newMatch() + toBottomLeft + player2Steps(c.player2Steps) + watch(2) + mark("fire") + fire + "end\n");
        ASSERT_EQ(r.exitCode, 0) << r.errorText;
        const long fired = passOf("fire");
        ASSERT_EQ(field(fired, 0, "px"), 0);
        ASSERT_EQ(field(fired, 1, "px"), c.player2Steps * c.player2Steps * 4 / 10);
        ASSERT_EQ(field(fired, 1, "py"), 399);
        ASSERT_EQ(field(fired, c.shooter, "facing"), 1 - c.shooter);
        ASSERT_EQ(sceneOf(state(fired)), "play");
        EXPECT_FALSE(hasShotOf(state(fired), c.shooter));

        // A shot a frame while the key is held, heard at the pass after its frame.
        std::vector<Heard> expected;
        for (long pass = fired + 1; pass <= fired + c.frames; ++pass) expected.push_back(heard(pass, "shot", c.shooter + 1));
        if (c.escapes) {
            EXPECT_EQ(sceneOf(state(fired + 1)), "menu");
            EXPECT_TRUE(hasShotOf(state(fired + 1), c.shooter));
            EXPECT_EQ(field(fired + 1, target, "energy"), 72);
        } else {
            // Every shot strikes: the pass whose state first shows the target 7 lower hears it.
            int hits = 0;
            for (auto at = states.upper_bound(fired); at != states.end(); ++at) {
                const long lost = field(at->first - 1, target, "energy") - playerField(at->second, target, "energy");
                if (lost == 0) continue;
                EXPECT_EQ(lost, 7) << "pass " << at->first;
                expected.push_back(heard(at->first, "hit", target + 1));
                ++hits;
            }
            EXPECT_EQ(hits, c.frames);
        }
        EXPECT_EQ(logBetween(fired), sorted(expected));
    }
}

TEST_F(SoundScenario, AStreamOfShotsShootsPlayer2DownHeardAsHisDownAndInDeathmatchAsPlayer1sScore) {
    struct Case {
        const char* what;
        int mode;
        bool fragScores;
    };
    for (const Case& c : {Case{"Deathmatch", 0, true}, Case{"Capture the flag", 3, false}}) {
        SCOPED_TRACE(c.what);
        // Player 2 40 pixels right of player 1 and facing him; Tab held for 20 frames: a shot a
        // frame, ten hits one frame apart leave 2 energy, the eleventh takes it below 0.
        ProgramRun r = run(newMatch(c.mode) + toBottomLeft + player2Steps(10) + mark("fire") + "down tab\n" + watch(20) +
                           "up tab\n" + watch(10) + "end\n");
        ASSERT_EQ(r.exitCode, 0) << r.errorText;
        const long fired = passOf("fire");
        ASSERT_EQ(number(fired, "gameMode"), c.mode);
        const long firstHit = firstShowing(fired, 1, "energy", 65);
        const long down = firstShowing(fired, 0, "frags", 1);
        ASSERT_GT(firstHit, fired);
        ASSERT_EQ(down, firstHit + 10);
        EXPECT_EQ(field(down - 1, 1, "energy"), 2);
        EXPECT_EQ(field(down, 1, "energy"), 72);
        EXPECT_EQ(field(down, 1, "px"), field(down, 1, "homeX"));
        EXPECT_EQ(field(down, 0, "score"), 0);

        // Up to the frame of the shot-down: player 2's base lies in the line of fire too.
        std::vector<Heard> expected;
        for (long pass = fired + 1; pass <= down; ++pass) expected.push_back(heard(pass, "shot", 1));
        for (long pass = firstHit; pass < down; ++pass) expected.push_back(heard(pass, "hit", 2));
        expected.push_back(heard(down, "down", 2));
        if (c.fragScores) expected.push_back(heard(down, "score", 1));
        EXPECT_EQ(logBetween(fired, down), sorted(expected));
    }
}

TEST_F(SoundScenario, AHelicopterFlownIntoTheCeilingScrapesOnlyWithCollisionDamage) {
    for (const int damage : {1, 0}) {
        SCOPED_TRACE("collision damage " + std::to_string(damage));
        settings = settingsText(damage, 0, 0, 1, 15);
        // Each from its home, one frame of up, then drifting up 0.4 pixels a frame into row 48.
        ProgramRun r = run(newMatch() + watch(2) + mark("start") + "press w\n" + watch(30) + "press up\n" + watch(30) + "end\n");
        ASSERT_EQ(r.exitCode, 0) << r.errorText;
        const long start = passOf("start");
        std::vector<Heard> expected;
        for (int p = 0; p < 2; ++p) {
            // Put back and stopped by the wall: vy is 0 again from the pass that shows the contact.
            const long contact = firstShowing(start + 2, p, "vy", 0);
            ASSERT_GT(contact, start) << "player " << p + 1 << " never reached the ceiling";
            EXPECT_EQ(field(contact - 1, p, "vy"), -4);
            EXPECT_EQ(field(contact - 1, p, "energy"), 72);
            EXPECT_EQ(field(contact, p, "energy"), 72 - damage);
            EXPECT_GE(field(contact, p, "py"), 392);
            if (damage) expected.push_back(heard(contact, "scrape", p + 1));
        }
        EXPECT_EQ(logBetween(start), sorted(expected));
    }
}

TEST_F(SoundScenario, ChaseTagsAreHeardAsTagsOfTheChaserAtTheFrameOfEachTag) {
    // Player 2 flies right through player 1 (the first chaser) at his home and on to the world's
    // right edge; player 1 follows him there, and they stay together, a tag every 10 frames.
    ProgramRun r = run(newMatch(1) + mark("start") + "down down\ndown right\n" + watch(150) + "down s\ndown d\n" +
                       watch(150) + "end\n");
    ASSERT_EQ(r.exitCode, 0) << r.errorText;
    const long start = passOf("start");
    ASSERT_TRUE(startsAsPlanned(start, 1));
    std::vector<Heard> expected;
    for (auto at = states.upper_bound(start); at != states.end(); ++at) {
        for (int p = 0; p < 2; ++p) {
            const long was = field(at->first - 1, p, "score"), is = playerField(at->second, p, "score");
            if (is == was) continue;
            EXPECT_EQ(is, was + 1);
            // The chaser who scored is the chaser no more.
            EXPECT_EQ(number(at->first - 1, "chaser"), p == 0 ? 0 : -1);
            EXPECT_EQ(number(at->first, "chaser"), p == 0 ? -1 : 0);
            expected.push_back(heard(at->first, "tag", p + 1));
        }
    }
    ASSERT_GE(expected.size(), 4u) << "too few tags to show them";
    EXPECT_TRUE(expected[0].ends_with("tag 1"));
    EXPECT_TRUE(expected[1].ends_with("tag 2"));
    EXPECT_EQ(logBetween(start + 1), expected);
}

TEST_F(SoundScenario, RaceGoalsAreHeardForEachPlayerReachingItAndTheScoreWhenTheHeatIsDecided) {
    // Both fly right at the goal, player 1 from nearer: he reaches it first and flies on; player 2
    // decides the heat when he gets there.
    ProgramRun r = run(newMatch(2) + mark("start") + "down s\ndown down\ndown d\ndown right\n" + watch(120) + "end\n");
    ASSERT_EQ(r.exitCode, 0) << r.errorText;
    const long start = passOf("start");
    ASSERT_TRUE(startsAsPlanned(start, 2));
    const long reached1 = firstShowing(start, [](const std::string& s) { return jsonNumber(s, "raceReached1") != 0; });
    const long decided = firstShowing(start, 0, "score", 1);
    ASSERT_GT(reached1, start);
    ASSERT_GT(decided, reached1);
    // Player 1 had reached the goal, player 2 not: he arrives in the deciding frame, which also
    // starts the next heat.
    EXPECT_NE(number(decided - 1, "raceReached1"), 0);
    EXPECT_EQ(number(decided - 1, "raceReached2"), 0);
    EXPECT_EQ(number(decided, "raceReached1"), 0);
    EXPECT_EQ(field(decided, 1, "score"), 0);
    EXPECT_EQ(logBetween(start + 1, decided),
              sorted({heard(reached1, "goal", 1), heard(decided, "goal", 2), heard(decided, "score", 1)}));
}

TEST_F(SoundScenario, TheFlagIsHeardWhenPickedUpAndHandedOverAndTheScoreWhenItIsBroughtHome) {
    // Player 2 from his home 15 frames right, 59 at full speed, 15 left: at rest at 469, facing
    // left, between player 1's home and the flag.
    const std::string player2Between = "down right\n" + watch(15) + "up right\n" + watch(59) + "down left\n" + watch(15) + "up left\n";
    enum How { handedOver, handedOverOnBase, pickedUpOnBase };
    struct Case {
        const char* what;
        World world;
        std::string flight;
        int firstCarrier;  // who picks the flag up; the other takes it over and brings it home
        How how;
    };
    const Case cases[] = {
        // Player 1 flies right, picks the flag up, turns at the edge and meets player 2 on his
        // way back, short of his own base; player 2 then carries it left to his.
        {"picked up, handed over, brought home", farApart,
         mark("start") + player2Between + "down d\n" + watch(60) + "up d\ndown a\n" + watch(60) + "down left\n" + watch(100),
         0, handedOver},
        // Player 1 waits on his base; player 2 flies past him, picks the flag up, turns and flies
        // into him there: the new carrier scores in the frame he takes it over.
        {"handed over on the new carrier's base", farApart,
         mark("start") + "down right\n" + watch(100) + "up right\ndown left\n" + watch(120), 1, handedOverOnBase},
        // Player 1 flies right from his base into the flag beside it: he has it and is home in
        // one frame.
        {"picked up on the carrier's own base", flagBesideHome1, mark("start") + "down d\n" + watch(30), 0, pickedUpOnBase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun r = run(newMatch(3, c.world) + c.flight + "end\n");
        ASSERT_EQ(r.exitCode, 0) << r.errorText;
        const long start = passOf("start");
        ASSERT_TRUE(startsAsPlanned(start, 3, c.world));
        ASSERT_EQ(number(start, "flagCarried"), 0);
        const int scorer = c.how == pickedUpOnBase ? c.firstCarrier : 1 - c.firstCarrier;
        const auto carriedBy = [](int player) {
            return [player](const std::string& s) {
                return jsonNumber(s, "flagCarried") != 0 && jsonNumber(s, "flagHolder") == (player == 0 ? 0 : -1);
            };
        };
        const long home = firstShowing(start, scorer, "score", 1);
        ASSERT_GT(home, start);
        EXPECT_EQ(field(home, 1 - scorer, "score"), 0);
        EXPECT_EQ(number(home, "flagCarried"), 0);
        std::vector<Heard> expected;
        if (c.how == pickedUpOnBase) {
            // Lying where the match put it until that frame, which took it home and placed it anew.
            EXPECT_EQ(number(home - 1, "flagCarried"), 0);
            EXPECT_EQ(number(home - 1, "goalX"), c.world.goalX);
            EXPECT_NE(number(home, "goalX"), c.world.goalX);
            expected.push_back(heard(home, "flag", scorer + 1));
        } else {
            const long picked = firstShowing(start, carriedBy(c.firstCarrier));
            ASSERT_GT(picked, start);
            ASSERT_LT(picked, home);
            expected.push_back(heard(picked, "flag", c.firstCarrier + 1));
            if (c.how == handedOverOnBase) {
                // Carried by the first carrier up to the frame in which the other scored with it.
                EXPECT_TRUE(carriedBy(c.firstCarrier)(state(home - 1)));
                expected.push_back(heard(home, "flag", scorer + 1));
            } else {
                const long handed = firstShowing(picked, carriedBy(scorer));
                ASSERT_GT(handed, picked);
                ASSERT_LT(handed, home);
                EXPECT_EQ(number(handed, "touchCooldown"), 10);
                expected.push_back(heard(handed, "flag", scorer + 1));
            }
        }
        expected.push_back(heard(home, "score", scorer + 1));
        EXPECT_EQ(logBetween(start + 1, home), sorted(expected));
    }
}

TEST_F(SoundScenario, MenuKeysAreHeardAtThePassThatShowsWhatTheyDid) {
    // Each step's keys run at the pass of its mark; `shows` names what its state capture shows
    // changed (empty: nothing the state holds; the step is heard at the pass after its mark).
    struct Step {
        const char* keys;
        const char* shows;  // a number of the state, or "scene"
        const char* event;
    };
    const Step steps[] = {
        {"press enter\n", "scene", "menu-choose"},  // the title left for the main menu
        {"press down\n", "menuCursor", "menu-move"},
        {"press up\n", "menuCursor", "menu-move"},
        {"press right\n", "gameMode", "menu-move"},
        {"press left\n", "gameMode", "menu-move"},
        {"press left\n", "gameMode", "menu-move"},  // wrapped round to Capture the flag
        {"press right\n", "gameMode", "menu-move"},
        {"press down\n", "menuCursor", "menu-move"},
        {"press down\n", "menuCursor", "menu-move"},  // on Options
        {"press enter\n", "scene", "menu-choose"},
        {"press 1\n", "collisionDamage", "menu-move"},
        {"press 5\n", "maxAmmo", "menu-move"},
        {"down s\nwait 5\nup s\n", "", "saved"},  // held: saved once
        {"press enter\n", "scene", "menu-choose"},
        {"press down\n", "menuCursor", "menu-move"},  // on Select level
        {"press enter\n", "scene", "menu-choose"},
        {"press down\n", "selectedLevel", "menu-move"},
        {"press enter\n", "scene", "menu-choose"},
        {"press up\n", "menuCursor", "menu-move"},
        {"press up\n", "menuCursor", "menu-move"},
        {"press up\n", "menuCursor", "menu-move"},  // on New Game
        {"press enter\n", "scene", "menu-choose"},  // into play
    };
    std::string script = "until title\n" + watch(2);
    int k = 0;
    for (const Step& step : steps) script += mark("step" + std::to_string(k++)) + step.keys + watch(8);
    ProgramRun r = run(script + "end\n");
    ASSERT_EQ(r.exitCode, 0) << r.errorText;

    std::vector<Heard> expected;
    k = 0;
    for (const Step& step : steps) {
        const long at = passOf("step" + std::to_string(k++));
        SCOPED_TRACE(std::string("step at pass ") + std::to_string(at) + ": " + step.keys);
        long pass = at + 1;
        if (std::string(step.shows) == "scene") {
            const std::string from = sceneOf(state(at));
            pass = firstShowing(at, [&](const std::string& s) { return sceneOf(s) != from; });
        } else if (*step.shows) {
            const long was = number(at, step.shows);
            pass = firstShowing(at, [&](const std::string& s) { return jsonNumber(s, step.shows) != was; });
        }
        ASSERT_GT(pass, at) << "the step changed nothing";
        expected.push_back(heard(pass, step.event, 0));
    }
    // What was saved: the options as they stood when S went down.
    EXPECT_EQ(readFile(dir / "zarvo.ini"), settingsText(0, 0, 0, 1, 16));
    EXPECT_EQ(logBetween(0), expected);
}

TEST_F(SoundScenario, ARunWithTheSoundLogPlaysTheSameGameAsOneWithout) {
    // A match with shots both ways, hits, a shot-down and a scrape, captured every 7 passes.
    std::string play = toBottomLeft + player2Steps(10) + "down tab\n";
    for (int i = 0; i < 6; ++i) play += "dump d" + std::to_string(i) + ".bin\nstate s" + std::to_string(i) + ".json\nwait 7\n";
    play += "up tab\ndown enter\n";
    for (int i = 6; i < 12; ++i) play += "dump d" + std::to_string(i) + ".bin\nstate s" + std::to_string(i) + ".json\nwait 7\n";
    play += "up enter\ndown w\nwait 20\ndump d12.bin\nstate s12.json\nend\n";

    std::map<std::string, std::string> captures[2];
    for (const bool soundLog : {true, false}) {
        ProgramRun r = run(newMatch() + play, soundLog);
        ASSERT_EQ(r.exitCode, 0) << r.errorText;
        for (int i = 0; i <= 12; ++i) {
            for (const std::string& name : {"d" + std::to_string(i) + ".bin", "s" + std::to_string(i) + ".json"}) {
                captures[soundLog][name] = readFile(dir / name);
                ASSERT_FALSE(captures[soundLog][name].empty()) << name;
                std::filesystem::remove(dir / name);
            }
        }
        EXPECT_EQ(std::filesystem::exists(dir / "sound.log"), soundLog);
        if (!soundLog) continue;
        for (const char* event : {" shot 1", " shot 2", " hit 1", " hit 2", " down 2", " scrape 1"}) {
            EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const Heard& h) { return h.ends_with(event); }))
                << "the match has no" << event;
        }
    }
    for (const auto& [name, bytes] : captures[1]) EXPECT_TRUE(bytes == captures[0][name]) << name << " differs";
}

}  // namespace
}  // namespace rvx::test
