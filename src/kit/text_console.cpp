/*
 * Keeps a grid of character cells with a cursor counted from 0 and a current attribute. Written
 * text goes into the cell at the cursor, which moves right, wraps at the row's end and scrolls the
 * rows up at the bottom.
 */
#include "kit/text_console.h"

#include <algorithm>

namespace rvx {

void TextConsole::clear() {
    screen_.cells.fill(TextCell{});
    attribute_ = 7;
    screen_.cursorRow = 0;
    screen_.cursorColumn = 0;
}

void TextConsole::setColour(int colour) {
    // Bit 4 of the colour moves to bit 7 of the attribute: 20 becomes 0x84.
    attribute_ = (colour & 15) | ((colour & 16) ? 0x80 : 0);
}

void TextConsole::locate(int row, int column) {
    if (row > 0) screen_.cursorRow = std::min(row, TextRows) - 1;
    if (column > 0) screen_.cursorColumn = std::min(column, TextColumns) - 1;
}

void TextConsole::write(std::string_view text) {
    for (char c : text) {
        if (c == '\n') {
            newLine();
            continue;
        }
        // Wrapping waits for the next character, so a full row followed by '\n' moves down one
        // row, not two.
        if (screen_.cursorColumn >= TextColumns) newLine();
        TextCell& cell = screen_.at(screen_.cursorRow, screen_.cursorColumn);
        cell.character = static_cast<std::uint8_t>(c);
        cell.attribute = static_cast<std::uint8_t>(attribute_);
        ++screen_.cursorColumn;
    }
}

void TextConsole::newLine() {
    screen_.cursorColumn = 0;
    if (++screen_.cursorRow >= TextRows) {
        scrollUp();
        screen_.cursorRow = TextRows - 1;
    }
}

void TextConsole::scrollUp() {
    std::copy(screen_.cells.begin() + TextColumns, screen_.cells.end(), screen_.cells.begin());
    std::fill(screen_.cells.end() - TextColumns, screen_.cells.end(), TextCell{});
}

}  // namespace rvx
