/*
 * Turns a text screen into one string for a terminal. terminalTextOf walks the cells row by row,
 * drops what isBlank finds at a line's end, and puts the colours from sgrOf in front of a cell
 * only when its attribute differs from the one before.
 */
#include "platform/sdl/terminal_echo.h"

#include <vector>

#include "platform/cp437.h"

namespace rvx {
namespace {

// Text colours 0-7 are blue-green-red bits; ANSI colours are red-green-blue bits.
constexpr int ansiColourOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The foreground does not count, as nothing of it shows; a coloured background does, so a coloured
// bar keeps its full length.
bool isBlank(const TextCell& cell) {
    const bool emptyCharacter = cell.character == ' ' || cell.character == 0 || cell.character == 255;
    return emptyCharacter && (cell.attribute & 0x70) == 0;
}

std::string sgrOf(std::uint8_t attribute) {
    const int foreground = attribute & 15;
    std::string sgr = "\x1b[0;";
    // Attribute 0x1E: foreground 14 gives 90 + ansiColourOf[6] = 93, background 1 gives 40 + 4 =
    // 44, so "0;93;44".
    sgr += std::to_string(foreground < 8 ? 30 + ansiColourOf[foreground]
                                         : 90 + ansiColourOf[foreground - 8]);
    sgr += ';';
    sgr += std::to_string(40 + ansiColourOf[(attribute >> 4) & 7]);
    if (attribute & 0x80) sgr += ";5";
    sgr += 'm';
    return sgr;
}

}  // namespace

std::string terminalTextOf(const TextScreen& screen) {
    std::vector<std::string> lines;
    for (int row = 0; row < TextRows; ++row) {
        int length = TextColumns;
        while (length > 0 && isBlank(screen.at(row, length - 1))) --length;
        std::string line;
        // No cell matches -1, so a line's first cell writes its colours.
        int attribute = -1;
        for (int column = 0; column < length; ++column) {
            const TextCell& cell = screen.at(row, column);
            if (cell.attribute != attribute) {
                attribute = cell.attribute;
                line += sgrOf(cell.attribute);
            }
            line += cell.character == 0 ? std::string(" ") : cp437ToUtf8(cell.character);
        }
        if (length > 0) line += "\x1b[0m";
        lines.push_back(std::move(line));
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::string text;
    for (const std::string& line : lines) text += line + '\n';
    text += "\x1b[0m";
    return text;
}

}  // namespace rvx
