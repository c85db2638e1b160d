// rvx-level, run as the players and level makers run it: build, show and preview.
#include <gtest/gtest.h>

#include <cstdlib>

#include "data/data_files.h"
#include "levels/level_file.h"
#include "support/program.h"

namespace rvx {
namespace {

// An exitCode of -1 means the tool did not exit normally.
struct ToolRun {
    int exitCode;
    std::string out, errors;
};

// The arguments go to the shell as they are, so callers quote their own paths. The directory must
// already exist, and a second run in it overwrites the first run's two output files, which is why
// their text is copied into the result.
ToolRun runTool(const std::string& arguments, const std::filesystem::path& dir) {
    const std::string command = test::quote(RVX_LEVEL_TOOL) + " " + arguments + " >" +
                                test::quote((dir / "out.txt").string()) + " 2>" +
                                test::quote((dir / "errors.txt").string());
    const int status = std::system(command.c_str());
    // std::system gives a wait status, not the exit code, so the code has to be unpacked before a
    // test can compare it with 1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::readFile(dir / "out.txt"),
            test::readFile(dir / "errors.txt")};
}

// Applied to the source only, so show itself must write bare line feeds to match.
std::string withoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

TEST(LevelTool, BuildMakesTheBundledFileAndShowGivesTheSourceBack) {
    const auto dir = test::scratchDir("level-tool-round-trip");
    const auto source = test::LevelSourceDir / "maze.txt";
    const ToolRun build = runTool("build " + test::quote(source.string()) + " " + test::quote((dir / "maze.lvl").string()), dir);
    ASSERT_EQ(build.exitCode, 0) << build.errors;
    EXPECT_EQ(test::fileBytes(dir / "maze.lvl"), test::fileBytes(test::DataDir / "maze.lvl"));

    const ToolRun show = runTool("show " + test::quote((dir / "maze.lvl").string()), dir);
    EXPECT_EQ(show.exitCode, 0);
    EXPECT_EQ(show.out, withoutCarriageReturns(test::readFile(source)));
    EXPECT_EQ(show.errors, "");
}

TEST(LevelTool, BuildNamesFileLineAndColumnOfAnError) {
    const auto dir = test::scratchDir("level-tool-error");
    std::string text = test::readFile(test::LevelSourceDir / "arena.txt");
    // Line 4, column 7 of the source becomes a character that is no cell.
    std::size_t at = 0;
    for (int line = 1; line < 4; ++line) at = text.find('\n', at) + 1;
    text[at + 6] = 'z';
    test::writeFile(dir / "broken.txt", text);
    const ToolRun build = runTool("build " + test::quote((dir / "broken.txt").string()) + " " +
                                      test::quote((dir / "broken.lvl").string()), dir);
    EXPECT_EQ(build.exitCode, 1);
    EXPECT_NE(build.errors.find("broken.txt:4:7: 'z' is no cell"), std::string::npos) << build.errors;
    // A failed build must not leave a level file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "broken.lvl"));
}

TEST(LevelTool, ShowReadsAnyLevelFileAndReportsWhatIsOdd) {
    const auto dir = test::scratchDir("level-tool-odd");
    // All cells start as 0, which is empty; only the two set below differ.
    BloxGrid grid{};
    grid[bloxIndex(3, 0)] = 7;
    grid[bloxIndex(4, 0)] = 42;
    std::vector<std::uint8_t> file = encodeLevelFile("Odd", grid);
    // An unknown chunk between the name and the grid, and no end chunk.
    const std::vector<std::uint8_t> extra{'X', 'T', 'R', 'A', 3, 0, 0, 0, 'a', 'b', 'c'};
    // The chunk goes in at offset 43: 32 bytes before the first chunk, 8 for the name chunk's tag
    // and length, and 3 for "Odd". The message expected below names the same offset.
    file.insert(file.begin() + 32 + 8 + 3, extra.begin(), extra.end());
    // The end chunk carries no data, so its tag and length are the last 8 bytes.
    file.resize(file.size() - 8);
    test::writeFile(dir / "odd.lvl", std::string(file.begin(), file.end()));

    const ToolRun show = runTool("show " + test::quote((dir / "odd.lvl").string()), dir);
    // Oddities are only reported; the run still succeeds.
    EXPECT_EQ(show.exitCode, 0);
    // The name and its line feed take 4 characters, then come six cells of the top row: three
    // empty, tile 7 at column 3, tile 42 shown as a question mark, and one empty.
    EXPECT_EQ(show.out.substr(0, 4 + 6), "Odd\n...7?.");
    EXPECT_NE(show.errors.find("\"XTRA\" chunk at offset 43 is unknown (3 bytes); skipped"), std::string::npos)
        << show.errors;
    EXPECT_NE(show.errors.find("no \"FEND\" chunk"), std::string::npos) << show.errors;
    EXPECT_NE(show.errors.find("tiles 20-255"), std::string::npos) << show.errors;
}

TEST(LevelTool, PreviewDrawsTheWholeWorld) {
    const auto dir = test::scratchDir("level-tool-preview");
    const ToolRun preview = runTool("preview " + test::quote((test::DataDir / "arena.lvl").string()) + " " +
                                        test::quote((dir / "arena.png").string()), dir);
    ASSERT_EQ(preview.exitCode, 0) << preview.errors;
    const std::vector<std::uint8_t> png = test::fileBytes(dir / "arena.png");
    // The height's last byte is at index 23, so the reads below stay inside the file.
    ASSERT_GT(png.size(), 24u);
    // The PNG header's width and height, big-endian at bytes 16 and 20.
    auto word = [&](std::size_t at) { return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
    // 80 columns and 50 rows at 8 pixels a cell make 640 by 400.
    EXPECT_EQ(word(16), 640);
    EXPECT_EQ(word(20), 400);
}

}  // namespace
}  // namespace rvx
