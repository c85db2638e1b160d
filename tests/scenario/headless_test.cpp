// The program run headless with scripts: exit codes, messages and captures.
#include <gtest/gtest.h>

#include "support/program.h"

namespace rvx::test {
namespace {

// Writes the script into the test's own folder and starts the program there. That folder is also
// the data folder, so a relative name lands in the same place either way; a test that must tell
// the two apart builds its own arguments.
ProgramRun runScript(const std::filesystem::path& dir, const std::string& script,
                     std::vector<std::string> extra = {}) {
    writeFile(dir / "script.txt", script);
    std::vector<std::string> args = {"--headless", "--data", dir.string(), "--script", "script.txt"};
    args.insert(args.end(), extra.begin(), extra.end());
    return runRotorvex(args, dir);
}

// The folder holds nothing but the script, so the key test has to start and end without any game
// data.
TEST(Headless, ScriptWithOnlyEndExitsZero) {
    auto dir = scratchDir("headless-end");
    ProgramRun run = runScript(dir, "end\n", {"--key-test"});
    EXPECT_EQ(run.exitCode, 0) << run.errorText;
    EXPECT_EQ(run.errorText, "");
}

TEST(Headless, ScriptErrorsExitThreeAndNameTheLine) {
    auto dir = scratchDir("headless-bad");
    ProgramRun run = runScript(dir, "# fine\nwait 1\nfly away\n", {"--key-test"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.errorText.find("script.txt: line 3: unknown command 'fly'"), std::string::npos) << run.errorText;
}

TEST(Headless, MaxPassesEndsWithExitCodeThree) {
    auto dir = scratchDir("headless-max");
    // The script has no end of its own within reach: the limit of 50 comes long before the wait of
    // 1000 is over.
    ProgramRun run = runScript(dir, "wait 1000\n", {"--key-test", "--max-passes", "50"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.errorText.find("--max-passes 50"), std::string::npos) << run.errorText;
}

// Passes are counted from 0, so --max-passes 5 lets passes 0 to 4 run and stops the sixth.
TEST(Headless, MaxPassesLetsExactlyThatManyPassesRun) {
    auto dir = scratchDir("headless-max-count");
    // The wait uses up passes 0 to 3, so the state is taken in pass 4, the last one allowed. The
    // comma in the text searched for keeps 4 from matching 40.
    ProgramRun fifth = runScript(dir, "wait 4\nstate fifth.json\nend\n", {"--key-test", "--max-passes", "5"});
    EXPECT_EQ(fifth.exitCode, 0) << fifth.errorText;
    EXPECT_NE(readFile(dir / "fifth.json").find("\"pass\":4,"), std::string::npos);

    ProgramRun sixth = runScript(dir, "wait 5\nstate sixth.json\nend\n", {"--key-test", "--max-passes", "5"});
    EXPECT_EQ(sixth.exitCode, 3);
    EXPECT_NE(sixth.errorText.find("--max-passes 5 reached, script at line 1"), std::string::npos) << sixth.errorText;
    EXPECT_FALSE(std::filesystem::exists(dir / "sixth.json"));
}

TEST(Headless, CapturesAreWrittenRelativeToTheStartFolder) {
    auto dir = scratchDir("headless-captures");
    auto data = dir / "data";
    std::filesystem::create_directories(data);
    writeFile(dir / "script.txt", "down a\nwait 2\ndump out/screen.bin\nshot out/screen.png\nstate out/state.json\nend\n");
    // The folder has to exist beforehand, since a capture that cannot be written ends the run with
    // exit code 3.
    std::filesystem::create_directories(dir / "out");
    // The data folder differs from the start folder here, so captures written under data would not
    // be found by the reads below.
    ProgramRun run = runRotorvex({"--headless", "--key-test", "--data", "data", "--script", "script.txt"}, dir);
    ASSERT_EQ(run.exitCode, 0) << run.errorText;

    std::string dump = readFile(dir / "out/screen.bin");
    // 320 x 200 pixels of one byte each make 64000, and 256 colours of three bytes add 768. The
    // size is asserted because substr throws when it starts past the end.
    ASSERT_EQ(dump.size(), 64768u);
    // The default palette's colour 15 is white, and the key test draws the held key's name in it.
    EXPECT_EQ(dump.substr(64000 + 15 * 3, 3), std::string(3, '\x3f'));
    EXPECT_NE(dump.substr(0, 64000).find('\x0f'), std::string::npos);

    std::string png = readFile(dir / "out/screen.png");
    ASSERT_GT(png.size(), 8u);
    // Byte 0 of the PNG signature is not a letter; the name follows in bytes 1 to 3.
    EXPECT_EQ(png.substr(1, 3), "PNG");

    std::string state = readFile(dir / "out/state.json");
    EXPECT_NE(state.find("\"scene\":\"keytest\""), std::string::npos) << state;
    // The dump and the picture before it take no pass of their own: after "wait 2" all three
    // captures fall in pass 2.
    EXPECT_NE(state.find("\"pass\":2"), std::string::npos) << state;
}

TEST(Headless, UnwritableCaptureIsAScriptError) {
    auto dir = scratchDir("headless-unwritable");
    ProgramRun run = runScript(dir, "wait 1\ndump no/such/folder/x.bin\n", {"--key-test"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.errorText.find("script.txt:2: cannot write"), std::string::npos) << run.errorText;
}

TEST(Headless, RecordingReplaysToTheSameState) {
    auto dir = scratchDir("headless-record");
    writeFile(dir / "script.txt", "wait 3\ndown a\nwait 2\npress lshift\nwait 4\nup a\nwait 3\nstate first.json\nend\n");
    ProgramRun first = runRotorvex({"--headless", "--key-test", "--data", ".", "--script", "script.txt",
                                    "--record", "recording.txt"}, dir);
    ASSERT_EQ(first.exitCode, 0) << first.errorText;
    std::string recording = readFile(dir / "recording.txt");
    // A press is recorded as its two halves one pass apart, so the "wait 4" after it comes back as
    // "wait 1", the release and "wait 3".
    EXPECT_NE(recording.find("wait 3\ndown a\nwait 2\ndown lshift\nwait 1\nup lshift\nwait 3\nup a\n"),
              std::string::npos) << recording;

    // The final wait and the capture are added by hand, to bring the replay's state to the same
    // pass as the first run's: 3 + 2 + 4 + 3 = 12. The states are compared whole, pass number
    // included, so a shift in timing fails too.
    writeFile(dir / "replay.txt", recording + "wait 3\nstate second.json\nend\n");
    ProgramRun second = runRotorvex({"--headless", "--key-test", "--data", ".", "--script", "replay.txt"}, dir);
    ASSERT_EQ(second.exitCode, 0) << second.errorText;
    EXPECT_EQ(readFile(dir / "first.json"), readFile(dir / "second.json"));
}

// A refused command line gives 2, apart from the 3 of script errors and the pass limit. --realtime
// is refused when given alone.
TEST(CommandLine, BadOptionsExitTwo) {
    auto dir = scratchDir("command-line");
    EXPECT_EQ(runRotorvex({"--fly"}, dir).exitCode, 2);
    EXPECT_EQ(runRotorvex({"--headless", "--max-passes", "zero"}, dir).exitCode, 2);
    EXPECT_EQ(runRotorvex({"--realtime"}, dir).exitCode, 2);
    EXPECT_EQ(runRotorvex({"--help"}, dir).exitCode, 0);
}

}  // namespace
}  // namespace rvx::test
