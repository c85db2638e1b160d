// rotorvex --headless --net-replay: the program plays a net log as a local run and ends on the
// checksum of its last confirmed frame; a log it cannot play says why.
#include <gtest/gtest.h>

#include <cstring>

#include "net/net_frame.h"
#include "net/net_log.h"
#include "net_game.h"
#include "program_output.h"

namespace rvx::test {
namespace {

// Two matches of a few hundred frames, as a machine would log them.
std::string writeLog(const std::filesystem::path& path, std::uint64_t& lastSum) {
    // One game and one writer serve both matches, so the second starts on a game that has already
    // been played. `lastSum` belongs to the second match alone. The function returns a string,
    // which rules out the ASSERT macros, so a failed start is only recorded.
    NetGame g;
    net::NetLogWriter log(path.string());
    for (int match = 0; match < 2; ++match) {
        // The first match is a race in the box without the effect; the second is mode 3 on the
        // second bundled level with it. `at` throws if fewer than two levels were read.
        net::MatchSetup setup = setupOf(match == 0 ? boxArena() : bundledLevels().at(1).tiles, 2 + match, match == 1);
        setup.matchId = static_cast<std::uint32_t>(match + 1);
        EXPECT_TRUE(net::startNetMatch(g.game, g.platform, setup));
        log.matchStart(setup, 0, net::collisionDataDigest(g.game.resources));
        net::GameSimulation sim(g.game, g.platform, setup.startTime, 1);
        Pilot pilots[2] = {Pilot(5), Pilot(6)};
        for (int f = 0; f < 300; ++f) {
            const net::Input a = pilots[0].next(g.game, 0), b = pilots[1].next(g.game, 1);
            sim.advanceFrame(f, a, b, false);
            log.input(a, b);
            // The last sum logged is for frame 287, since 288 is a multiple of 16 and 300 is not.
            // The checksum of frame 299 is therefore nowhere in the log, and the program has to
            // work it out by playing.
            if ((f + 1) % net::ChecksumInterval == 0) log.checksum(f, net::checksumOf(net::takeSnapshot(g.game)));
        }
        log.stop(299);
    }
    lastSum = net::checksumOf(net::takeSnapshot(g.game));
    // The writer is still open here, so what it holds must reach the file before the file is read
    // back.
    log.flush();
    return readFile(path);
}

TEST(NetReplayProgram, EndsOnTheChecksumOfTheLastConfirmedFrame) {
    const auto dir = scratchDir("replay");
    std::uint64_t lastSum = 0;
    writeLog(dir / "match.log", lastSum);
    const Output r = runCapturing({"--headless", "--net-replay", "match.log"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    char last[64];
    std::snprintf(last, sizeof last, "net replay: frame 299 checksum %016llx\n", static_cast<unsigned long long>(lastSum));
    // Without this check a shorter output would make the subtraction below wrap around, and substr
    // would throw.
    ASSERT_GE(r.out.size(), std::strlen(last));
    EXPECT_EQ(r.out.substr(r.out.size() - std::strlen(last)), last);
    // Position 0 means that nothing is printed ahead of the first result.
    EXPECT_EQ(r.out.find("net replay: frame 299 checksum "), 0u) << r.out;  // the first match's line too
    EXPECT_EQ(r.err, "");
}

TEST(NetReplayProgram, ALogThatCannotBePlayedSaysWhy) {
    const auto dir = scratchDir("replay");
    std::uint64_t lastSum = 0;
    const std::string log = writeLog(dir / "good.log", lastSum);
    // Player 1's input of frame 0 changed: the replay misses the first checksum.
    std::string changed = log;
    const std::size_t inputs = changed.find("\ninputs ");
    // The inner find stops at the space after `inputs`, the outer one at the space after the
    // count, so `pair` is the first hex digit of the inputs. In `inputs 3 0102` that is the 0 of
    // 01.
    const std::size_t pair = changed.find(' ', changed.find(' ', inputs + 1) + 1) + 1;
    // The low digit of the first input becomes 1 if it was 0 and 0 otherwise, so it differs in
    // either case and stays within the allowed bits. The log still parses, and the failure comes
    // from the replay.
    changed[pair + 1] = changed[pair + 1] == '0' ? '1' : '0';
    writeFile(dir / "changed.log", changed);
    writeFile(dir / "broken.log", "rotorvex net log 1\nmatch 1\nmode 7\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string error;
    };
    // Exit code 3 stands for a log that cannot be read, parsed or matched, and 2 for arguments
    // that do not go together. The good log is used for the latter, so the log itself cannot be
    // the cause.
    const Case cases[] = {
        {{"--headless", "--net-replay", "changed.log"}, 3, "rotorvex: changed.log: match 1: the replay differs from the log at frame 15"},
        {{"--headless", "--net-replay", "broken.log"}, 3, "rotorvex: broken.log: line 3: mode needs 0 to 3"},
        {{"--headless", "--net-replay", "missing.log"}, 3, "rotorvex: cannot read the net log missing.log"},
        {{"--net-replay", "good.log"}, 2, "rotorvex: --net-replay goes with --headless"},
        {{"--headless", "--net-replay", "good.log", "--script", "s.txt"}, 2, "rotorvex: --net-replay plays a net log alone"},
    };
    for (const Case& c : cases) {
        const Output r = runCapturing(c.args, dir);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[2];
        EXPECT_EQ(r.err.substr(0, c.error.size()), c.error) << r.err;
    }
}

}  // namespace
}  // namespace rvx::test
