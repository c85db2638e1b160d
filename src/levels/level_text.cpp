// Parsing and printing the text form of a level.
#include "levels/level_text.h"

#include <algorithm>
#include <vector>

namespace rvx {

namespace {

// A character's position is its tile number: '.' is 0, '9' is 9, 'A' is 10 and 'J' is 19. Both
// conversions below rely on this order.
constexpr std::string_view TileCharacters = ".123456789ABCDEFGHIJ";

// The text is a view into the string that was split, so that string must outlive the line.
struct TextLine {
    std::string_view text;
    int number;
};

// A line feed at the very end adds no empty line: "a\n\nb\n" gives "a", "" and "b", numbered 1 to
// 3. Empty text gives no lines at all.
std::vector<TextLine> splitLines(std::string_view text) {
    std::vector<TextLine> lines;
    int number = 1;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back({line, number++});
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Returns false in every case, so that a check can record its error and leave in one statement.
bool fail(LevelTextError& error, int line, int column, std::string message) {
    error = {line, column, std::move(message)};
    return false;
}

bool parseName(const std::vector<TextLine>& lines, LevelText& level, LevelTextError& error) {
    if (lines.empty()) {
        return fail(error, 1, 1, "missing the name line");
    }
    const std::string_view name = lines[0].text;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 32 || c > 126) {
            return fail(error, 1, static_cast<int>(i) + 1,
                        "the name may hold only printable ASCII characters");
        }
    }
    // The characters were checked first, so a bad one is reported even in a name that is too long.
    // The column is that of the first character over the limit.
    if (name.size() > MaxShownNameLength) {
        return fail(error, 1, MaxShownNameLength + 1,
                    "the name is longer than " + std::to_string(MaxShownNameLength) +
                        " characters and would not show in the level selection");
    }
    level.name = name;
    return true;
}

// The name takes lines[0], so row y is lines[y + 1] and stands on line y + 2 of the text.
bool parseRows(const std::vector<TextLine>& lines, LevelText& level, LevelTextError& error) {
    for (int y = 0; y < WorldRows; ++y) {
        const auto index = static_cast<std::size_t>(y) + 1;
        if (index >= lines.size()) {
            const int lineNumber = y + 2;
            return fail(error, lineNumber, 1,
                        "expected " + std::to_string(WorldRows) + " rows of cells, found " +
                            std::to_string(y));
        }
        const TextLine& line = lines[index];
        // Stops at the grid's width, since a larger x would give an index in no valid column.
        // Cells are checked before the row's length, so a wrong character is reported ahead of a
        // wrong count.
        for (std::size_t x = 0; x < line.text.size() && x < WorldColumns; ++x) {
            const int tile = tileFromCharacter(line.text[x]);
            if (tile < 0) {
                return fail(error, line.number, static_cast<int>(x) + 1,
                            std::string("'") + line.text[x] +
                                "' is no cell: use '.' or 1-9, A-J for tiles 1-19");
            }
            level.grid[static_cast<std::size_t>(bloxIndex(static_cast<int>(x), y))] =
                static_cast<std::uint8_t>(tile);
        }
        if (line.text.size() != WorldColumns) {
            // Points just past a short row's last cell, or at a long row's first extra one: 78
            // cells give column 79, 85 give column 81.
            const int column = static_cast<int>(std::min<std::size_t>(line.text.size(), WorldColumns)) + 1;
            return fail(error, line.number, column,
                        "a row has " + std::to_string(WorldColumns) + " cells, this one has " +
                            std::to_string(line.text.size()));
        }
    }
    // Empty lines after the last row are accepted, but one holding even a single space is not.
    for (std::size_t index = WorldRows + 1; index < lines.size(); ++index) {
        if (!lines[index].text.empty()) {
            return fail(error, lines[index].number, 1,
                        "text after the last of the " + std::to_string(WorldRows) + " rows");
        }
    }
    return true;
}

}  // namespace

char tileCharacter(int tile) {
    if (tile < 0 || tile >= static_cast<int>(TileCharacters.size())) {
        return 0;
    }
    return TileCharacters[static_cast<std::size_t>(tile)];
}

// Case matters: 'a' gives -1, though 'A' is tile 10.
int tileFromCharacter(char c) {
    const std::size_t at = TileCharacters.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Stops at the first problem, checking the name, then the rows, then the need for an empty cell.
// The error is written only when nothing is returned.
std::optional<LevelText> parseLevelText(std::string_view text, LevelTextError& error) {
    const std::vector<TextLine> lines = splitLines(text);
    LevelText level;
    if (!parseName(lines, level, error) || !parseRows(lines, level, error)) {
        return std::nullopt;
    }
    bool anyEmpty = false;
    for (const std::uint8_t tile : level.grid) {
        anyEmpty = anyEmpty || tile == 0;
    }
    if (!anyEmpty) {
        // No single cell is at fault here, so the error points at the first cell of the grid.
        fail(error, 2, 1, "the level has no empty cell to start a helicopter in");
        return std::nullopt;
    }
    return level;
}

std::string describeLevelTextError(std::string_view fileName, const LevelTextError& error) {
    return std::string(fileName) + ":" + std::to_string(error.line) + ":" +
           std::to_string(error.column) + ": " + error.message;
}

// Writes the layout parseLevelText reads, row by row although the grid is stored by columns. A
// tile above 19 becomes '?', which the parser refuses as a cell.
std::string printLevelText(std::string_view name, const BloxGrid& grid) {
    std::string text;
    for (const char c : name) {
        // Bytes above 126 become '?' whether char is signed or not: they are then either negative
        // or too large.
        text += c >= 32 && c <= 126 ? c : '?';
    }
    text += '\n';
    for (int y = 0; y < WorldRows; ++y) {
        for (int x = 0; x < WorldColumns; ++x) {
            const char c = tileCharacter(grid[static_cast<std::size_t>(bloxIndex(x, y))]);
            text += c != 0 ? c : '?';
        }
        text += '\n';
    }
    return text;
}

}  // namespace rvx
