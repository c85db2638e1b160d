// The computer players through the program, headless, on the bundled levels: --computer's errors,
// a recorded game against the computer replayed without it, the keys left alone outside play, and
// matches of two computers that score in every game mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/program.h"
#include "support/state_json.h"

namespace rvx::test {
namespace {

namespace fs = std::filesystem;

// The keys that fly each player (fire is left out: Enter is also the menus' key).
const std::vector<std::string> Player1Flies = {"w", "a", "s", "d"};
const std::vector<std::string> Player2Flies = {"up", "down", "left", "right"};

// The keys a recording holds down at each pass, once the lines of that pass have run.
class RecordedKeys {
public:
    explicit RecordedKeys(const std::string& recording) {
        std::istringstream in(recording);
        std::string line;
        std::set<std::string> held;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string command, argument;
            words >> command >> argument;
            if (command == "wait") {
                lastPass_ += std::stol(argument);
            } else if (command == "down") {
                held.insert(argument);
                everDown_.insert(argument);
            } else if (command == "up") {
                held.erase(argument);
            } else {
                continue;
            }
            heldFrom_[lastPass_] = held;
        }
    }
    std::set<std::string> heldAt(long pass) const {
        auto after = heldFrom_.upper_bound(pass);
        return after == heldFrom_.begin() ? std::set<std::string>{} : std::prev(after)->second;
    }
    bool anyEverDown(const std::vector<std::string>& keys) const {
        for (const std::string& key : keys) {
            if (everDown_.count(key)) return true;
        }
        return false;
    }
    // The pass the recording's last line runs at.
    long lastPass() const { return lastPass_; }

private:
    std::map<long, std::set<std::string>> heldFrom_;
    std::set<std::string> everDown_;
    long lastPass_ = 0;
};

std::string heldText(const std::set<std::string>& keys) {
    std::string text;
    for (const std::string& key : keys) text += " " + key;
    return text;
}

// Menu passes are two apart, so that the menu's latches see every press as a new one.
std::string presses(const std::string& key, int times) {
    std::string script;
    for (int i = 0; i < times; ++i) script += "press " + key + "\nwait 2\n";
    return script;
}

// From the title into the first frame of a new match on level `level` in game mode `mode`.
std::string newMatch(int mode = 0, int level = 0) {
    std::string script = "until title\npress enter\nuntil menu\nwait 1\n";
    if (level > 0) {
        script += presses("down", 3) + "press enter\nuntil levels\nwait 2\n" + presses("down", level) +
                  "press enter\nuntil menu\nwait 2\n" + presses("up", 3);
    }
    return script + presses("right", mode) + "press enter\nuntil play\n";
}

class ComputerScenario : public ::testing::Test {
protected:
    void SetUp() override {
        dir = scratchDir("computer");
        const fs::path bundled = fs::path(RVX_PROGRAM).parent_path() / "data";
        fs::create_directories(dir / "data");
        for (const fs::directory_entry& entry : fs::directory_iterator(bundled)) {
            if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / "data" / entry.path().filename());
        }
        // The settings the game ships with, whatever a player saved into the build's data.
        writeFile(dir / "data" / "zarvo.ini", "ZarvoSettings\r\n 1\r\n 0\r\n 1\r\n 1\r\n 15\r\n");
    }
    ProgramRun run(const std::string& script, const std::vector<std::string>& extra,
                   const std::string& scriptName = "script.txt") {
        writeFile(dir / scriptName, script);
        std::vector<std::string> args = {"--headless", "--data", "data", "--script", scriptName, "--max-passes", "100000"};
        args.insert(args.end(), extra.begin(), extra.end());
        return runRotorvex(args, dir);
    }
    std::string file(const std::string& name) { return readFile(dir / name); }
    long number(const std::string& state, const std::string& key) { return jsonNumber(file(state), key); }
    long field(const std::string& state, int player, const char* key) { return playerField(file(state), player, key); }
    // The match as a state shows it: both players, the goal, the shots and the mode fields.
    std::string matchPart(const std::string& state) {
        const std::string json = file(state);
        const std::size_t from = json.find("\"players\":"), to = json.find("\"debugKeysActive\":");
        return from == std::string::npos || to == std::string::npos ? "" : json.substr(from, to - from);
    }

    fs::path dir;
};

TEST_F(ComputerScenario, ABadComputerOptionExitsTwoAndSaysWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--computer", ""}, "--computer '': no player named"},
        {{"--computer", "3"}, "--computer '3': no player '3'"},
        {{"--computer", "2,2:hard"}, "--computer '2,2:hard': player 2 is named twice"},
        {{"--computer", "2:expert"}, "--computer '2:expert': no level 'expert'"},
        {{"--computer", "1:easy;2"}, "--computer '1:easy;2': no level 'easy;2'"},
        {{"--computer", "1,"}, "--computer '1,': a comma with no player beside it"},
        {{"--computer", "2", "--computer-seed", "many"}, "--computer-seed needs a whole number"},
        {{"--computer-seed", "3"}, "--computer-seed goes with --computer"},
    };
    for (const Case& c : cases) {
        // The same in the window as headless: the command line is read before either starts.
        for (const bool headless : {true, false}) {
            std::vector<std::string> args = c.args;
            if (headless) args.insert(args.begin(), "--headless");
            SCOPED_TRACE(testing::PrintToString(args));
            const ProgramRun r = runRotorvex(args, dir);
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(r.errorText.rfind("rotorvex: " + c.says, 0), 0u) << r.errorText;
            EXPECT_NE(r.errorText.find("usage: rotorvex"), std::string::npos) << r.errorText;
        }
    }
    const ProgramRun good = run("end\n", {"--computer", "1:easy,2:hard", "--computer-seed", "99"});
    EXPECT_EQ(good.exitCode, 0) << good.errorText;
    EXPECT_EQ(good.errorText, "");
}

// Player 1 flying and firing through a match with a clock setting in the middle of key changes,
// out to the menu with A still held, and back into the match.
const std::string FlownMatch = "until title\npress enter\nuntil menu\nwait 1\nclock 40000.25\npress enter\nuntil play\n"
                               "down d\ndown tab\nwait 60\nclock 50000.5\nup d\ndown s\nwait 80\nup s\nup tab\n"
                               "down a\ndown w\nwait 100\nup w\npress esc\nuntil menu\nwait 30\nup a\nwait 10\n"
                               "press enter\nuntil play\ndown d\nwait 150\nup d\nwait 50\nstate first.json\nend\n";

TEST_F(ComputerScenario, ARecordedGameAgainstTheComputerReplaysWithoutIt) {
    for (const std::string computer : {"2", "1:hard,2:easy"}) {
        SCOPED_TRACE("--computer " + computer);
        const ProgramRun first = run(FlownMatch, {"--computer", computer, "--record", "recording.txt"});
        ASSERT_EQ(first.exitCode, 0) << first.errorText;
        const std::string recording = file("recording.txt");
        // The script never touches the arrows: what the recording holds of them is the computer's.
        const RecordedKeys keys(recording);
        EXPECT_TRUE(keys.anyEverDown(Player2Flies)) << "player 2 never flew:\n" << recording;

        const long lastPass = number("first.json", "pass");
        ASSERT_GE(lastPass, keys.lastPass());
        const ProgramRun replay = run(recording + "wait " + std::to_string(lastPass - keys.lastPass()) +
                                          "\nstate second.json\nend\n",
                                      {}, "replay.txt");
        ASSERT_EQ(replay.exitCode, 0) << replay.errorText;
        EXPECT_TRUE(file("second.json") == file("first.json")) << "the replay ends elsewhere: see " << dir;

        // The computer draws on its own seed only: the same run records the same keys.
        const ProgramRun again = run(FlownMatch, {"--computer", computer, "--record", "again.txt"});
        ASSERT_EQ(again.exitCode, 0) << again.errorText;
        EXPECT_TRUE(file("again.txt") == recording) << "the computer pressed other keys the second time";
    }
}

TEST_F(ComputerScenario, TheFrontEndIsTheSameWithTwoComputersAsWithout) {
    const std::string script = "until title\nwait 100\nstate title.json\npress enter\nuntil menu\nwait 100\n"
                               "state menu.json\ndump menu.bin\n" + presses("down", 2) +
                               "press enter\nuntil options\nwait 100\nstate options.json\ndump options.bin\n"
                               "press enter\nuntil menu\nwait 2\n" + presses("down", 1) +
                               "press enter\nuntil levels\nwait 100\nstate levels.json\ndump levels.bin\n"
                               "press enter\nuntil menu\nwait 100\nstate back.json\nend\n";
    const std::vector<std::string> captures = {"title.json", "menu.json", "menu.bin", "options.json",
                                               "options.bin", "levels.json", "levels.bin", "back.json"};
    ASSERT_EQ(run(script, {}).exitCode, 0);
    std::map<std::string, std::string> alone;
    for (const std::string& capture : captures) alone[capture] = file(capture);
    const ProgramRun computers = run(script, {"--computer", "1,2"});
    ASSERT_EQ(computers.exitCode, 0) << computers.errorText;
    for (const std::string& capture : captures) {
        EXPECT_FALSE(alone[capture].empty()) << capture;
        EXPECT_TRUE(file(capture) == alone[capture]) << capture << " differs with --computer 1,2";
    }
    EXPECT_NE(file("back.json").find("\"scene\":\"menu\""), std::string::npos);
}

// Escape at four moments of a match of two computers: each time the menu gets every key back,
// picks nothing by itself for 300 passes while the match stands still, and a person's Enter returns.
TEST_F(ComputerScenario, TheMenuAfterEscapeHearsOnlyPeople) {
    const int playPasses[] = {150, 237, 311, 419};
    std::string script = newMatch();
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        script += "wait " + std::to_string(playPasses[i]) + "\nstate play" + n + ".json\npress esc\nuntil menu\nstate menu" +
                  n + ".json\nwait 300\nstate later" + n + ".json\npress enter\nuntil play\n";
    }
    const ProgramRun r = run(script + "wait 1\nstate end.json\nend\n", {"--computer", "1,2", "--record", "recording.txt"});
    ASSERT_EQ(r.exitCode, 0) << r.errorText;
    const RecordedKeys keys(file("recording.txt"));
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        SCOPED_TRACE("escape " + n);
        const std::string menu = "menu" + n + ".json", later = "later" + n + ".json";
        EXPECT_NE(file(later).find("\"scene\":\"menu\""), std::string::npos) << file(later);
        EXPECT_EQ(number(menu, "menuCursor"), 1);
        EXPECT_EQ(number(later, "menuCursor"), 1);
        EXPECT_EQ(number(later, "menuResult"), number(menu, "menuResult"));
        EXPECT_EQ(number(later, "gameMode"), 0);
        EXPECT_FALSE(matchPart(menu).empty());
        EXPECT_TRUE(matchPart(later) == matchPart(menu)) << "the match moved in the menu";
        // Nobody holds a player's key in the menu; the script presses none there but Enter, after.
        for (long pass = number(menu, "pass"); pass < number(later, "pass"); ++pass) {
            const std::set<std::string> held = keys.heldAt(pass);
            ASSERT_TRUE(held.empty()) << "pass " << pass << " holds" << heldText(held);
        }
    }
    EXPECT_NE(file("end.json").find("\"scene\":\"play\""), std::string::npos);
    // Between the Escapes the computers flew: the match went on.
    EXPECT_TRUE(matchPart("play1.json") != matchPart("later0.json")) << "the match stood still in play";
    EXPECT_TRUE(keys.anyEverDown(Player1Flies)) << "player 1 never flew";
    EXPECT_TRUE(keys.anyEverDown(Player2Flies)) << "player 2 never flew";
}

// Two computers play each mode on a level made for it; both make points within five minutes of play.
struct ModeCase {
    const char* name;
    int mode;
    int level;
    const char* points;  // the players' field that counts in this mode
};
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class ComputersScore : public ComputerScenario, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ComputersScore, BothPlayersMakePoints) {
    const ModeCase& c = GetParam();
    const ProgramRun r = run(newMatch(c.mode, c.level) + "wait 21000\nstate s.json\nend\n", {"--computer", "1,2"});
    ASSERT_EQ(r.exitCode, 0) << r.errorText;
    ASSERT_NE(file("s.json").find("\"scene\":\"play\""), std::string::npos);
    EXPECT_EQ(number("s.json", "gameMode"), c.mode);
    EXPECT_EQ(number("s.json", "selectedLevel"), c.level);
    for (int p = 0; p < 2; ++p) {
        EXPECT_GT(field("s.json", p, c.points), 0)
            << "player " << p + 1 << ": " << matchPart("s.json").substr(0, 500);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMode, ComputersScore,
                         ::testing::Values(ModeCase{"Deathmatch", 0, 0, "frags"}, ModeCase{"Chase", 1, 1, "score"},
                                           ModeCase{"Race", 2, 5, "score"}, ModeCase{"CaptureTheFlag", 3, 6, "score"}),
                         [](const ::testing::TestParamInfo<ModeCase>& test) { return std::string(test.param.name); });

TEST_F(ComputerScenario, TheComputersSeedDecidesTheMatch) {
    const std::string script = newMatch() + "wait 8000\nstate s.json\nend\n";
    auto match = [&](const std::string& seed) {
        const ProgramRun r = run(script, {"--computer", "1,2", "--computer-seed", seed});
        EXPECT_EQ(r.exitCode, 0) << r.errorText;
        return matchPart("s.json");
    };
    const std::string first = match("1");
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(match("1") == first) << "the same seed played another match";
    EXPECT_TRUE(match("77") != first) << "another seed played the same match";
}

}  // namespace
}  // namespace rvx::test
