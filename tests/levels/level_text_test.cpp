// The text form of a level: parsing with errors that point at the place, and printing back.
#include <gtest/gtest.h>

#include <string>

#include "levels/level_text.h"

namespace rvx {
namespace {

// A framed level: solid border of tile 1, empty inside.
std::string framedLevel(std::string_view name, std::string_view lineEnd = "\n") {
    std::string text(name);
    text += lineEnd;
    for (int y = 0; y < WorldRows; ++y) {
        const bool edge = y == 0 || y == WorldRows - 1;
        text += edge ? std::string(80, '1') : "1" + std::string(78, '.') + "1";
        text += lineEnd;
    }
    return text;
}

// Replaces the character at (line, column), both from 1, of a text with LF line ends.
std::string withCharacter(std::string text, int line, int column, std::string_view replacement) {
    std::size_t at = 0;
    for (int i = 1; i < line; ++i) {
        at = text.find('\n', at) + 1;
    }
    // The replacement may have any length: "" makes the row one cell short, "..." two cells too
    // long.
    text.replace(at + static_cast<std::size_t>(column) - 1, 1, replacement);
    return text;
}

TEST(LevelText, CharactersNameTilesZeroToNineteen) {
    EXPECT_EQ(tileCharacter(0), '.');
    EXPECT_EQ(tileCharacter(9), '9');
    EXPECT_EQ(tileCharacter(10), 'A');
    EXPECT_EQ(tileCharacter(19), 'J');
    // 0 means that the tile has no character; it is not the '.' of the empty tile 0.
    EXPECT_EQ(tileCharacter(20), 0);
    for (int tile = 0; tile < 20; ++tile) {
        EXPECT_EQ(tileFromCharacter(tileCharacter(tile)), tile);
    }
    EXPECT_EQ(tileFromCharacter('K'), -1);
    EXPECT_EQ(tileFromCharacter('a'), -1);
    // The empty cell is written '.', so the digits start at '1' and '0' is an error.
    EXPECT_EQ(tileFromCharacter('0'), -1);
}

TEST(LevelText, ParsesGridColumnByColumnAndPrintsItBack) {
    std::string text = framedLevel("Box");
    // The line is 2 + y and the column 1 + x, as lines and columns count from 1 and the name comes
    // first. 'J' is tile 19.
    text = withCharacter(text, 2 + 3, 1 + 5, "J");   // cell (5, 3)
    text = withCharacter(text, 2 + 49, 1 + 79, "A");  // cell (79, 49)
    LevelTextError error;
    const auto level = parseLevelText(text, error);
    ASSERT_TRUE(level) << error.message;
    EXPECT_EQ(level->name, "Box");
    EXPECT_EQ(level->grid[bloxIndex(5, 3)], 19);
    EXPECT_EQ(level->grid[bloxIndex(79, 49)], 10);
    EXPECT_EQ(level->grid[bloxIndex(1, 1)], 0);
    EXPECT_EQ(level->grid[bloxIndex(0, 1)], 1);
    // Printing must give back the very same text, down to the line end after the last row.
    EXPECT_EQ(printLevelText(level->name, level->grid), text);
}

TEST(LevelText, AcceptsCrLfAndTrailingEmptyLines) {
    LevelTextError error;
    EXPECT_TRUE(parseLevelText(framedLevel("Dos", "\r\n"), error)) << error.message;
    EXPECT_TRUE(parseLevelText(framedLevel("Blank lines after") + "\n\n", error)) << error.message;
    EXPECT_TRUE(parseLevelText(framedLevel(""), error)) << "an empty name is allowed";
    // A name may have 40 characters, all kept (41 is an error, below).
    const std::string longest = std::string(39, 'n') + "!";
    const auto level = parseLevelText(framedLevel(longest), error);
    ASSERT_TRUE(level) << error.message;
    EXPECT_EQ(level->name, longest);
}

TEST(LevelText, ErrorsNameLineAndColumn) {
    const std::string good = framedLevel("Fine");
    std::string noEmptyCell = "Solid\n";
    for (int y = 0; y < WorldRows; ++y) {
        noEmptyCell += std::string(80, '3') + "\n";
    }
    struct Case {
        std::string text;
        int line, column;
        std::string messagePart;
    };
    const Case cases[] = {
        {"", 1, 1, "name line"},
        {framedLevel(std::string(41, 'n')), 1, 41, "longer than 40"},
        {framedLevel("Tab\there"), 1, 4, "printable"},
        {withCharacter(good, 7, 12, "x"), 7, 12, "'x' is no cell"},
        {withCharacter(good, 51, 80, "K"), 51, 80, "'K' is no cell"},
        {withCharacter(good, 9, 80, ""), 9, 80, "this one has 79"},
        {withCharacter(good, 9, 80, "..."), 9, 81, "this one has 82"},
        {good.substr(0, good.size() - 81), 51, 1, "found 49"},
        {good + "extra\n", 52, 1, "after the last"},
        {noEmptyCell, 2, 1, "no empty cell"},
    };
    for (const Case& c : cases) {
        // A new error for each case, so that a place left by the case before cannot satisfy the
        // checks.
        LevelTextError error;
        EXPECT_FALSE(parseLevelText(c.text, error)) << c.messagePart;
        EXPECT_EQ(error.line, c.line) << error.message;
        EXPECT_EQ(error.column, c.column) << error.message;
        EXPECT_NE(error.message.find(c.messagePart), std::string::npos) << error.message;
    }
}

TEST(LevelText, DescribesErrorsTheWayCompilersDo) {
    EXPECT_EQ(describeLevelTextError("data/levels/maze.txt", {7, 12, "'x' is no cell"}),
              "data/levels/maze.txt:7:12: 'x' is no cell");
}

TEST(LevelText, PrintsWhatTheTextFormCannotHoldAsQuestionMarks) {
    BloxGrid grid{};
    // 20 is the first tile number without a character and 255 the highest a cell can hold.
    grid[bloxIndex(2, 0)] = 20;
    grid[bloxIndex(3, 0)] = 255;
    const std::string text = printLevelText("Odd\nname\x84", grid);
    // A line end inside the name would split the name line and push the rows down, so it is
    // replaced as well. The name keeps its 9 characters, the line end is at index 9, and row 0
    // starts at 10.
    EXPECT_EQ(text.substr(0, 9), "Odd?name?");
    EXPECT_EQ(text.substr(10, 5), "..??.");
}

}  // namespace
}  // namespace rvx
