// The 80x25 text screen of the end of the program, as cells of a character and an attribute.
#pragma once

#include <array>
#include <cstdint>

namespace rvx {

constexpr int TextColumns = 80;
constexpr int TextRows = 25;

struct TextCell {
    std::uint8_t character = ' ';  // code page 437
    std::uint8_t attribute = 7;    // bits 0-3 foreground, 4-6 background, 7 blink
};

struct TextScreen {
    std::array<TextCell, TextColumns * TextRows> cells{};
    int cursorRow = 0;     // 0-based
    int cursorColumn = 0;  // 0-based

    TextCell& at(int row, int column) { return cells[row * TextColumns + column]; }
    const TextCell& at(int row, int column) const { return cells[row * TextColumns + column]; }
};

}  // namespace rvx
