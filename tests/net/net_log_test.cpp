// The net log: what a match writes reads back whole, a replay of it passes through the logged
// checksums, and a damaged log is refused at the line that is wrong.
#include <gtest/gtest.h>

#include "net/net_frame.h"
#include "net/net_log.h"
#include "net/net_replay.h"
#include "support/program.h"
#include "net_game.h"

namespace rvx::test {
namespace {

// A match as a machine plays it: 100 frames in one mode, a pause, then 60 in another with
// other settings; the checksums logged as the session would log them.
struct PlayedMatch {
    net::MatchSetup setup = setupOf(boxArena(), 3, true, 2);
    std::vector<std::pair<net::Input, net::Input>> inputs;
    std::map<int, std::uint64_t> sums;
    Settings later{0, 0, 1, 3, 4};
    std::uint64_t finalSum = 0;

    // The pilots steer by the live game, so the inputs exist only once the match has been played;
    // `inputs`, `sums` and `finalSum` are filled here for the tests to compare with. The ASSERT
    // lines return from this function only, and the caller carries on. The log writer is a local,
    // so it is gone before the caller reads the file.
    void write(const std::string& path) {
        NetGame g;
        ASSERT_TRUE(net::startNetMatch(g.game, g.platform, setup));
        net::GameSimulation sim(g.game, g.platform, setup.startTime, 1);
        net::NetLogWriter log(path);
        ASSERT_TRUE(log.ok());
        // Player 1 and the digest 0x1234 are arbitrary marks that the test looks for again in the
        // parsed match.
        log.matchStart(setup, 1, 0x1234);
        Pilot pilots[2] = {Pilot(3), Pilot(4)};
        for (int f = 0; f < 160; ++f) {
            if (f == 100) {
                // Frames 0 to 99 are played at this point. The parser takes a stop only at the
                // last frame played and a resume only at the next one, so 99 and 100 have to be
                // logged before frame 100's inputs.
                log.stop(99);
                net::resumeNetMatch(g.game, 2, later);
                log.resume(100, 2, later);
            }
            // Both inputs are drawn from the state before the frame; drawing one after the advance
            // would let that pilot see a frame further than the other.
            const net::Input a = pilots[0].next(g.game, 0), b = pilots[1].next(g.game, 1);
            inputs.emplace_back(a, b);
            sim.advanceFrame(f, a, b, false);
            log.input(a, b);
            // The sum covers the state after frame f and is logged after that frame's inputs,
            // because the parser refuses a checksum for a frame it has not seen played. With sums
            // at frames 15, 31, 47 and so on, the last one falls on frame 159.
            if ((f + 1) % net::ChecksumInterval == 0) {
                sums[f] = net::checksumOf(net::takeSnapshot(g.game));
                log.checksum(f, sums[f]);
            }
        }
        finalSum = net::checksumOf(net::takeSnapshot(g.game));
    }
};

TEST(NetLog, AMatchReadsBackWholeAndReplaysToItsChecksums) {
    const auto dir = scratchDir("log");
    PlayedMatch played;
    played.write((dir / "net.log").string());
    const net::NetLogParse parse = net::parseNetLog(readFile(dir / "net.log"));
    ASSERT_TRUE(parse.ok()) << parse.error;
    ASSERT_EQ(parse.matches.size(), 1u);
    const net::LoggedMatch& m = parse.matches[0];
    EXPECT_EQ(m.localPlayer, 1);
    EXPECT_EQ(m.dataDigest, 0x1234u);
    EXPECT_EQ(m.setup.tiles, played.setup.tiles);
    EXPECT_EQ(m.setup.startTime, played.setup.startTime);
    EXPECT_EQ(m.setup.randomState, played.setup.randomState);
    EXPECT_EQ(m.setup.inputDelay, 2);
    EXPECT_EQ(m.setup.levelName, played.setup.levelName);
    EXPECT_EQ(m.inputs, played.inputs);
    EXPECT_EQ(m.checksums, played.sums);
    ASSERT_EQ(m.resumes.size(), 1u);
    EXPECT_EQ(m.resumes[0].fromFrame, 100);
    EXPECT_EQ(m.resumes[0].gameMode, 2);
    EXPECT_EQ(m.resumes[0].settings.maxAmmo, 4);

    // A fresh game, so the replay can take nothing from the one that wrote the log. It has to
    // apply the resume at frame 100 by itself to reach the same final sum.
    NetGame g;
    const net::ReplayResult r = net::replayMatch(g.game, g.platform, m);
    EXPECT_FALSE(r.differsAt);
    EXPECT_EQ(r.lastFrame, 159);
    EXPECT_EQ(r.checksum, played.finalSum);
    // The line takes 47 characters and the terminator. %016llx keeps leading zeros, so the
    // checksum has 16 digits whatever its value.
    char expected[64];
    std::snprintf(expected, sizeof expected, "net replay: frame 159 checksum %016llx", static_cast<unsigned long long>(played.finalSum));
    EXPECT_EQ(net::replayLine(r), expected);
}

TEST(NetLog, AReplayOfOtherInputsMissesTheLoggedChecksums) {
    const auto dir = scratchDir("log");
    PlayedMatch played;
    played.write((dir / "net.log").string());
    net::NetLogParse parse = net::parseNetLog(readFile(dir / "net.log"));
    ASSERT_TRUE(parse.ok()) << parse.error;
    // XOR changes the input whether or not the pilot was pressing up. The sums at frames 15 and 31
    // come before frame 40 and still match, so the first that can differ is the one at frame 47.
    parse.matches[0].inputs[40].first ^= net::inputBit::up;
    NetGame g;
    const net::ReplayResult r = net::replayMatch(g.game, g.platform, parse.matches[0]);
    ASSERT_TRUE(r.differsAt);
    EXPECT_EQ(*r.differsAt, 47);
}

TEST(NetLog, ADamagedLogIsRefusedAtItsLine) {
    const std::string head = "rotorvex net log 1\nmatch 1\ninputs 3 0102\n";
    struct Case {
        std::string text;
        std::string error;
    };
    // Some values are chosen for how they parse: 4000 sets bit 6 in the first input, 99999999999
    // does not fit in 32 bits, and 7ff0000000000000 is the bit pattern of infinity as a double.
    const Case cases[] = {
        {"", "line 1: not a net log: it is empty"},
        {"some other file\n", "line 1: not a net log"},
        {"rotorvex net log 1\nmode 2\n", "line 2: a line before the first match"},
        {head + "mode 4\n", "line 4: mode needs 0 to 3"},
        {head + "inputs 2 4000\n", "line 4: an input outside its bits"},
        {head + "inputs 0 0000\n", "line 4: inputs needs a count"},
        {head + "inputs 99999999999 0000\n", "line 4: inputs needs a count"},
        {head + "checksum 3 0000000000000000\n", "line 4: checksum needs a frame already played"},
        {head + "stop 1\n", "line 4: stop needs the last frame played"},
        {head + "resume 2 1 0 0 0 0 0\n", "line 4: resume needs the next frame"},
        {head + "tiles 50" + std::string(80 * 5, ' ') + "\n", "line 4: tiles needs a row and 80 tiles"},
        {head + "start 7ff0000000000000\n", "line 4: start is not a time of day"},
        {head + "delay 9\n", "line 4: delay needs 0 to 8"},
        {head + "level 4g\n", "line 4: level needs hex bytes"},
        {head + "jump 3\n", "line 4: unknown line 'jump'"},
    };
    for (const Case& c : cases) {
        const net::NetLogParse parse = net::parseNetLog(c.text);
        // Only the start of the message is compared, so it may go on with more detail. An error
        // shorter than expected simply compares unequal.
        EXPECT_EQ(parse.error.substr(0, c.error.size()), c.error) << c.text;
    }
    // Comments and blank lines are nothing.
    const net::NetLogParse fine = net::parseNetLog(head + "\n# a note\n   \ninputs 1 0000  # trailing\n");
    ASSERT_TRUE(fine.ok()) << fine.error;
    // Three frames from the head and one from the added line; the trailing note does not spoil its
    // line.
    EXPECT_EQ(fine.matches[0].inputs.size(), 4u);
}

}  // namespace
}  // namespace rvx::test
