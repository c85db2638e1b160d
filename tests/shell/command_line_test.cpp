// The command line: what each option sets, and the clear errors (exit code 2) for bad ones.
#include "shell/command_line.h"

#include "net/address.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace rvx {
namespace {

using Args = std::vector<std::string>;

// Each check parses a whole argument list of its own and reads the result from the returned
// CommandLine. A refused list is told by a non-empty error, so the groups below check that error
// is empty before they look at the fields.
TEST(CommandLine, OptionsSetWhatTheySay) {
    CommandLine defaults = parseCommandLine({});
    EXPECT_TRUE(defaults.error.empty());
    EXPECT_FALSE(defaults.headless);
    EXPECT_FALSE(defaults.fullscreen);
    // 0 stands for no scale asked for. The option itself takes 1 to 16 and refuses 0, so a player
    // cannot type this value and the two cases stay apart.
    EXPECT_EQ(defaults.scale, 0);

    // Of --fullscreen and --window the last one counts.
    EXPECT_FALSE(parseCommandLine({"--fullscreen", "--window"}).fullscreen);
    // The same two options the other way round. Both orders are needed: with one alone, a parser
    // that always favoured one of the two would pass.
    EXPECT_TRUE(parseCommandLine({"--window", "--fullscreen"}).fullscreen);

    // Recording while a script is replayed is allowed, so --record and --replay may stand together
    // here. The pair that clashes is --script with --replay, since both name the script to run.
    CommandLine window = parseCommandLine({"--scale", "5", "--data", "d", "--record", "r.txt", "--replay", "p.txt"});
    EXPECT_TRUE(window.error.empty()) << window.error;
    EXPECT_EQ(window.scale, 5);
    EXPECT_EQ(window.dataDir, "d");
    EXPECT_EQ(window.recordPath, "r.txt");
    EXPECT_EQ(window.replayPath, "p.txt");
    // No --renderer was given, so the field keeps its default, which is also one of the three
    // words the option accepts.
    EXPECT_EQ(window.renderer, "auto");

    CommandLine drawn = parseCommandLine({"--renderer", "software", "--latency-log", "latency.txt"});
    EXPECT_TRUE(drawn.error.empty()) << drawn.error;
    EXPECT_EQ(drawn.renderer, "software");
    EXPECT_EQ(drawn.latencyLogPath, "latency.txt");

    // Sound options are accepted without a window, unlike --renderer and --latency-log, which are
    // refused beside --headless.
    CommandLine heard = parseCommandLine({"--headless", "--sound-log", "sound.txt", "--mute"});
    EXPECT_TRUE(heard.error.empty()) << heard.error;
    EXPECT_EQ(heard.soundLogPath, "sound.txt");
    EXPECT_TRUE(heard.mute);
    EXPECT_FALSE(parseCommandLine({}).mute);

    // A script runs in the window as well as headless, and a headless replay is a script run.
    EXPECT_TRUE(parseCommandLine({"--script", "s.txt"}).error.empty());
    // --max-passes and --realtime are refused without --headless, so it has to be in this list for
    // the other values to be read without an error.
    CommandLine headless = parseCommandLine({"--headless", "--replay", "p.txt", "--max-passes", "9", "--realtime"});
    EXPECT_TRUE(headless.error.empty()) << headless.error;
    EXPECT_EQ(headless.maxPasses, 9);
    // Any count the field holds is taken, however wide a long is where the game is built.
    const long mostPasses = std::numeric_limits<long>::max();
    // The text is made from the limit itself because long has 32 bits on Windows and 64 on 64-bit
    // Linux: 2147483647 on one, 9223372036854775807 on the other. A parser that went through int
    // would fail on the second. The twenty nines among the bad options are too many for either.
    EXPECT_EQ(parseCommandLine({"--headless", "--max-passes", std::to_string(mostPasses)}).maxPasses, mostPasses);
    EXPECT_TRUE(parseCommandLine({"--key-test", "--headless"}).keyTest);

    // Without --computer people fly both players.
    EXPECT_FALSE(computerFlies(defaults));
    // The seed has its default of 1 even when no computer plays, so two runs with --computer and
    // no --computer-seed start from the same seed.
    EXPECT_EQ(defaults.computer.seed, 1u);
    EXPECT_EQ(windowTitle(defaults), "Rotorvex 2");
}

// The value of --computer is a comma-separated list of players, each with an optional level after
// a colon. The test follows one list through to the levels, the seed and the window title, so a
// change to the title's wording has to be made here too.
TEST(CommandLine, ComputerPlayersLevelsSeedAndTitle) {
    using bot::Level;
    struct Case {
        Args args;
        // An empty optional means a person flies that player. A player named without a level gets
        // Level::normal, which is therefore not the same as being left out.
        std::optional<Level> player1, player2;
        std::string title;
    };
    // The order inside the list does not matter: "2:easy,1" gives player 1 normal and player 2
    // easy, and the title still names player 1 first. A repeated --computer replaces the earlier
    // list instead of adding to it: after "1,2" then "2:hard", player 1 is flown by a person
    // again.
    const Case cases[] = {
        {{"--computer", "2"}, std::nullopt, Level::normal, "Rotorvex 2 - player 2: computer (normal)"},
        {{"--computer", "1:hard"}, Level::hard, std::nullopt, "Rotorvex 2 - player 1: computer (hard)"},
        {{"--computer", "1:easy,2:hard"}, Level::easy, Level::hard,
         "Rotorvex 2 - player 1: computer (easy), player 2: computer (hard)"},
        {{"--computer", "2:easy,1"}, Level::normal, Level::easy,
         "Rotorvex 2 - player 1: computer (normal), player 2: computer (easy)"},
        {{"--headless", "--computer", "1,2"}, Level::normal, Level::normal,
         "Rotorvex 2 - player 1: computer (normal), player 2: computer (normal)"},
        // As with the other options, the last one given counts.
        {{"--computer", "1,2", "--computer", "2:hard"}, std::nullopt, Level::hard,
         "Rotorvex 2 - player 2: computer (hard)"},
    };
    for (const Case& c : cases) {
        // The trace adds this case's arguments to the message of any check that fails in the loop
        // body, as the checks themselves do not say which case they belong to.
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CommandLine line = parseCommandLine(c.args);
        // A failed ASSERT leaves the whole test, so the later cases are not run either. The fields
        // of a refused command line would say nothing useful.
        ASSERT_TRUE(line.error.empty()) << line.error;
        EXPECT_TRUE(computerFlies(line));
        // The array counts from 0 while the option and the title count from 1: players[0] is
        // player 1.
        EXPECT_EQ(line.computer.players[0], c.player1);
        EXPECT_EQ(line.computer.players[1], c.player2);
        EXPECT_EQ(line.computer.seed, 1u);
        EXPECT_EQ(windowTitle(line), c.title);
    }
    // 0 is a seed like any other and must not be taken for "not given", which would leave 1 here.
    EXPECT_EQ(parseCommandLine({"--computer", "2", "--computer-seed", "0"}).computer.seed, 0u);
    // The largest 64-bit unsigned value, 2^64 - 1, is still accepted; one more is refused among
    // the bad options. The seed also comes before --computer here, so the rule that the two go
    // together has to be judged once all arguments are read, not when the seed is met.
    EXPECT_EQ(parseCommandLine({"--computer-seed", "18446744073709551615", "--computer", "2"}).computer.seed,
              18446744073709551615u);
}

// The value of --host may be left out, while --join needs one. Both make the game an online one,
// and the input delay can be set with either.
TEST(CommandLine, OnlinePlayOptions) {
    struct Case {
        Args args;
        bool host;
        int port;
        std::string join;
        // -1 stands for auto, whether typed or left out. It lies outside the 0 to 8 frames a
        // player may ask for, so a typed 0 remains a real delay of no frames.
        int inputDelay;
    };
    // In "--host --headless" the next argument is an option, so it is not taken as the port and
    // 27070 stays. Port 0 is accepted for hosting, though a join address must name 1 to 65535.
    // When joining, the port remains inside the address text: "example.org:27071" is stored whole
    // and hostPort keeps its default.
    const Case cases[] = {
        {{"--host"}, true, 27070, "", -1},
        {{"--host", "0", "--headless"}, true, 0, "", -1},
        {{"--host", "--headless", "--input-delay", "3"}, true, 27070, "", 3},
        {{"--host", "65535", "--input-delay", "auto"}, true, 65535, "", -1},
        {{"--join", "127.0.0.2"}, false, 27070, "127.0.0.2", -1},
        {{"--headless", "--join", "example.org:27071", "--input-delay", "0", "--net-log", "n.log", "--script", "s.txt"},
         false, 27070, "example.org:27071", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CommandLine line = parseCommandLine(c.args);
        ASSERT_TRUE(line.error.empty()) << line.error;
        EXPECT_TRUE(playsOnline(line));
        EXPECT_EQ(line.host, c.host);
        EXPECT_EQ(line.hostPort, c.port);
        EXPECT_EQ(line.joinAddress, c.join);
        EXPECT_EQ(line.inputDelay, c.inputDelay);
    }
    EXPECT_FALSE(playsOnline(parseCommandLine({})));
    // Replaying a net log is not online play: it needs --headless and is refused together with
    // --host or --join.
    EXPECT_EQ(parseCommandLine({"--headless", "--net-replay", "n.log"}).netReplayPath, "n.log");
}

// Through a match server: a code of the XXXX-XXXX form is a code, anything else a host; the
// server's value may be left out for the default one.
TEST(CommandLine, MatchServerOptions) {
    struct Case {
        Args args;
        // At most one of code and address is filled, since --join stores its value in one or the
        // other. An empty server does not tell whether --server was given: it is empty both for a
        // bare --server and for none at all.
        std::string code, address, server;
    };
    // The dash decides: "K7QM-2XWP" is a code, "K7QM2XWP" a host name. A code is kept as typed, so
    // "k7qm-2xwp" stays in lower case. A bare --server followed by --headless takes no value, just
    // as --host does.
    const Case cases[] = {
        {{"--host", "--server", "play.example.org"}, "", "", "play.example.org"},
        {{"--host", "0", "--server", "--headless"}, "", "", ""},
        {{"--join", "k7qm-2xwp", "--server", "203.0.113.1:27071"}, "k7qm-2xwp", "", "203.0.113.1:27071"},
        {{"--join", "K7QM-2XWP"}, "K7QM-2XWP", "", ""},
        // Not of the code's form: a host, as always.
        {{"--join", "K7QM2XWP"}, "", "K7QM2XWP", ""},
        {{"--join", "my-host.lan:27070"}, "", "my-host.lan:27070", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CommandLine line = parseCommandLine(c.args);
        ASSERT_TRUE(line.error.empty()) << line.error;
        EXPECT_TRUE(playsOnline(line));
        EXPECT_EQ(line.joinCode, c.code);
        EXPECT_EQ(line.joinAddress, c.address);
        EXPECT_EQ(line.serverAddress, c.server);
    }
}

// The whole message is compared, not a part of it, so rewording an error in the parser means
// changing it here as well.
TEST(CommandLine, BadOptionsSayWhatIsWrong) {
    struct Case {
        Args args;
        std::string error;
    };
    // Limits are tried just outside the range: 0 and 17 for a scale of 1 to 16, 65536 for a port,
    // 9 for a delay. Lists are split without trimming, so "1, 2" names the player ' 2', and at the
    // first colon, so "1:hard:x" has the level 'hard:x'. "K7QM-2XWU" has the form of a code but U
    // is not in its alphabet; it is refused rather than tried as a host. Where two options clash,
    // their order does not change the message, as with --fullscreen and --headless.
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
        {{"--headless", "--max-passes", "99999999999999999999"},
         "--max-passes needs a count of 1 or more, not '99999999999999999999'"},
        {{"--script", "a.txt", "--replay", "b.txt"}, "--script and --replay both name a script"},
        {{"--headless", "--scale", "2"}, "--fullscreen, --window, --scale, --renderer and --latency-log go with the window, not --headless"},
        {{"--fullscreen", "--headless"}, "--fullscreen, --window, --scale, --renderer and --latency-log go with the window, not --headless"},
        {{"--headless", "--renderer", "gpu"}, "--fullscreen, --window, --scale, --renderer and --latency-log go with the window, not --headless"},
        {{"--headless", "--latency-log", "l.txt"}, "--fullscreen, --window, --scale, --renderer and --latency-log go with the window, not --headless"},
        {{"--renderer", "opengl"}, "--renderer needs auto, gpu or software, not 'opengl'"},
        {{"--latency-log"}, "--latency-log needs a value"},
        {{"--sound-log"}, "--sound-log needs a value"},
        {{"--realtime"}, "--realtime and --max-passes go with --headless"},
        {{"--max-passes", "5"}, "--realtime and --max-passes go with --headless"},
        {{"--computer"}, "--computer needs a value"},
        {{"--computer", ""}, "--computer '': no player named; name 1, 2 or both, as in 2, 2:hard or 1:easy,2:hard"},
        {{"--computer", "3"}, "--computer '3': no player '3'; the players are 1 and 2"},
        {{"--computer", "0:easy"}, "--computer '0:easy': no player '0'; the players are 1 and 2"},
        {{"--computer", "2x"}, "--computer '2x': no player '2x'; the players are 1 and 2"},
        {{"--computer", "1, 2"}, "--computer '1, 2': no player ' 2'; the players are 1 and 2"},
        {{"--computer", "1,1"}, "--computer '1,1': player 1 is named twice"},
        {{"--computer", "2:hard,2:easy"}, "--computer '2:hard,2:easy': player 2 is named twice"},
        {{"--computer", "2:expert"}, "--computer '2:expert': no level 'expert'; the levels are easy, normal and hard"},
        {{"--computer", "2:Hard"}, "--computer '2:Hard': no level 'Hard'; the levels are easy, normal and hard"},
        {{"--computer", "1:hard:x"}, "--computer '1:hard:x': no level 'hard:x'; the levels are easy, normal and hard"},
        {{"--computer", "2:"}, "--computer '2:': no level after '2:'; the levels are easy, normal and hard"},
        {{"--computer", ":hard"}, "--computer ':hard': no player before ':hard'"},
        {{"--computer", "1,"}, "--computer '1,': a comma with no player beside it"},
        {{"--computer", ",2"}, "--computer ',2': a comma with no player beside it"},
        {{"--computer", "1,,2"}, "--computer '1,,2': a comma with no player beside it"},
        {{"--computer", "2", "--computer-seed"}, "--computer-seed needs a value"},
        {{"--computer", "2", "--computer-seed", "-1"},
         "--computer-seed needs a whole number from 0 to 18446744073709551615, not '-1'"},
        {{"--computer", "2", "--computer-seed", "18446744073709551616"},
         "--computer-seed needs a whole number from 0 to 18446744073709551615, not '18446744073709551616'"},
        {{"--computer", "2", "--computer-seed", "7up"},
         "--computer-seed needs a whole number from 0 to 18446744073709551615, not '7up'"},
        {{"--computer", "2", "--computer-seed", ""},
         "--computer-seed needs a whole number from 0 to 18446744073709551615, not ''"},
        {{"--computer-seed", "5"}, "--computer-seed goes with --computer"},
        {{"--computer", "2", "--replay", "p.txt"}, "--computer does not go with --replay: a recording holds the computer's keys"},
        {{"--headless", "--computer", "1,2", "--replay", "p.txt"},
         "--computer does not go with --replay: a recording holds the computer's keys"},
        {{"--host", "65536"}, "--host needs a UDP port from 0 to 65535, not '65536'"},
        {{"--host", "-5"}, "--host needs a UDP port from 0 to 65535, not '-5'"},
        {{"--host", "port"}, "--host needs a UDP port from 0 to 65535, not 'port'"},
        {{"--join"}, "--join needs a value"},
        {{"--join", ""}, std::string("--join '': name the host as a name or an IPv4 address, as in ") + net::HostAddressExamples},
        {{"--join", ":27070"}, std::string("--join ':27070': name the host as a name or an IPv4 address, as in ") + net::HostAddressExamples},
        {{"--join", "::1"}, std::string("--join '::1': name the host as a name or an IPv4 address, as in ") + net::HostAddressExamples},
        {{"--join", "host:0"}, "--join 'host:0': the port after the colon must be 1 to 65535"},
        {{"--join", "host:99999"}, "--join 'host:99999': the port after the colon must be 1 to 65535"},
        {{"--join", "host:"}, "--join 'host:': the port after the colon must be 1 to 65535"},
        {{"--host", "--join", "h"}, "--host and --join: a machine hosts or joins, not both"},
        {{"--host", "--join", "K7QM-2XWP"}, "--host and --join: a machine hosts or joins, not both"},
        {{"--server", "s.org"}, "--server goes with --host or --join"},
        {{"--join", "h", "--server", "s.org"},
         "--join h names a host, which --server does not need: join by the code the host was given, as in --join K7QM-2XWP"},
        {{"--join", "K7QM-2XWU"}, "--join 'K7QM-2XWU': a match code has the letters and digits of 0123456789ABCDEFGHJKMNPQRSTVWXYZ"},
        {{"--host", "--server", "s.org:0"}, "--server 's.org:0': the port after the colon must be 1 to 65535"},
        {{"--host", "--input-delay", "9"}, "--input-delay needs 0 to 8 frames or auto, not '9'"},
        {{"--host", "--input-delay", "two"}, "--input-delay needs 0 to 8 frames or auto, not 'two'"},
        {{"--input-delay", "2"}, "--input-delay and --net-log go with --host or --join"},
        {{"--net-log", "n.log"}, "--input-delay and --net-log go with --host or --join"},
        {{"--host", "--record", "r.txt"}, "--record and --replay do not go with --host or --join: --net-log records a net match"},
        {{"--join", "h", "--replay", "r.txt"}, "--record and --replay do not go with --host or --join: --net-log records a net match"},
        {{"--host", "--computer", "2"}, "--computer does not go with --host or --join"},
        {{"--join", "h", "--key-test"}, "--key-test does not go with --host or --join"},
        {{"--headless", "--host", "--net-replay", "n.log"}, "--net-replay does not go with --host or --join"},
        {{"--net-replay", "n.log"}, "--net-replay goes with --headless"},
    };
    for (const Case& c : cases) {
        // EXPECT lets the loop go on after a mismatch, so one run shows all the messages that
        // differ. The arguments are streamed here because this loop sets no trace.
        EXPECT_EQ(parseCommandLine(c.args).error, c.error) << testing::PrintToString(c.args);
    }
}

TEST(CommandLine, UsageNamesEveryOption) {
    // The list is kept by hand: a new option is not checked until it is added here. "--computer "
    // ends in a space because the bare word would also be found inside "--computer-seed", and the
    // check would pass with --computer itself missing from the text.
    for (const char* option : {"--help", "--version", "--data", "--fullscreen", "--window", "--scale", "--headless",
                               "--script", "--record", "--replay", "--key-test", "--max-passes", "--realtime",
                               "--computer ", "--computer-seed", "--host", "--join", "--input-delay", "--net-log",
                               "--net-replay", "--renderer", "--latency-log", "--mute", "--sound-log", "--server"}) {
        EXPECT_NE(std::string(usageText()).find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace rvx
