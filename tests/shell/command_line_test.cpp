// The command line: what each option sets, and the clear errors (exit code 2) for bad ones.
#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace rvx {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, OptionsSetWhatTheySay) {
    CommandLine defaults = parseCommandLine({});
    EXPECT_TRUE(defaults.error.empty());
    EXPECT_FALSE(defaults.headless);
    EXPECT_FALSE(defaults.fullscreen);
    EXPECT_EQ(defaults.scale, 3);

    // Of --fullscreen and --window the last one counts.
    EXPECT_FALSE(parseCommandLine({"--fullscreen", "--window"}).fullscreen);
    EXPECT_TRUE(parseCommandLine({"--window", "--fullscreen"}).fullscreen);

    CommandLine window = parseCommandLine({"--scale", "5", "--data", "d", "--record", "r.txt", "--replay", "p.txt"});
    EXPECT_TRUE(window.error.empty()) << window.error;
    EXPECT_EQ(window.scale, 5);
    EXPECT_EQ(window.dataDir, "d");
    EXPECT_EQ(window.recordPath, "r.txt");
    EXPECT_EQ(window.replayPath, "p.txt");

    // A script runs in the window as well as headless, and a headless replay is a script run.
    EXPECT_TRUE(parseCommandLine({"--script", "s.txt"}).error.empty());
    CommandLine headless = parseCommandLine({"--headless", "--replay", "p.txt", "--max-passes", "9", "--realtime"});
    EXPECT_TRUE(headless.error.empty()) << headless.error;
    EXPECT_EQ(headless.maxPasses, 9);
    EXPECT_TRUE(parseCommandLine({"--key-test", "--headless"}).keyTest);
}

TEST(CommandLine, BadOptionsSayWhatIsWrong) {
    struct Case {
        Args args;
        std::string error;
    };
    const Case cases[] = {
        {{"--fly"}, "unknown option --fly"},
        {{"game.txt"}, "unknown option game.txt"},
        {{"--data"}, "--data needs a value"},
        {{"--replay"}, "--replay needs a value"},
        {{"--scale"}, "--scale needs a value"},
        {{"--scale", "0"}, "--scale needs a whole number from 1 to 16, not '0'"},
        {{"--scale", "17"}, "--scale needs a whole number from 1 to 16, not '17'"},
        {{"--scale", "2x"}, "--scale needs a whole number from 1 to 16, not '2x'"},
        {{"--headless", "--max-passes", "0"}, "--max-passes needs a count of 1 or more, not '0'"},
        {{"--script", "a.txt", "--replay", "b.txt"}, "--script and --replay both name a script"},
        {{"--headless", "--scale", "2"}, "--fullscreen, --window and --scale go with the window, not --headless"},
        {{"--fullscreen", "--headless"}, "--fullscreen, --window and --scale go with the window, not --headless"},
        {{"--realtime"}, "--realtime and --max-passes go with --headless"},
        {{"--max-passes", "5"}, "--realtime and --max-passes go with --headless"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseCommandLine(c.args).error, c.error) << testing::PrintToString(c.args);
    }
}

TEST(CommandLine, UsageNamesEveryOption) {
    for (const char* option : {"--help", "--version", "--data", "--fullscreen", "--window", "--scale", "--headless",
                               "--script", "--record", "--replay", "--key-test", "--max-passes", "--realtime"}) {
        EXPECT_NE(std::string(usageText()).find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace rvx
