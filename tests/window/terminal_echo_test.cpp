// The final text screen printed to a terminal: SGR colours per attribute, UTF-8 text, trimming.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/terminal_echo.h"

namespace rvx {
namespace {

void write(TextScreen& screen, int row, int column, const std::string& bytes, std::uint8_t attribute) {
    for (char c : bytes) {
        screen.at(row, column++) = {static_cast<std::uint8_t>(c), attribute};
    }
}

TEST(TerminalEcho, ColoursAndCodePage437BecomeAnsiAndUtf8) {
    TextScreen screen;
    write(screen, 0, 0, "T", 0x8C);    // blinking light red on black
    write(screen, 0, 1, "h", 0x0E);    // yellow
    write(screen, 2, 0, "Hi", 0x0A);   // light green
    write(screen, 4, 0, "s\x84", 0x07);  // light grey, byte 132 is a-umlaut
    write(screen, 5, 3, "x", 0x41);    // blue on red
    EXPECT_EQ(terminalTextOf(screen),
              "\x1b[0;91;40;5mT\x1b[0;93;40mh\x1b[0m\n"
              "\n"
              "\x1b[0;92;40mHi\x1b[0m\n"
              "\n"
              "\x1b[0;37;40ms\xC3\xA4\x1b[0m\n"
              "\x1b[0;37;40m   \x1b[0;34;41mx\x1b[0m\n"
              "\x1b[0m");
}

// Every text colour reaches its ANSI colour: the two orders of red, green and blue differ.
TEST(TerminalEcho, EveryTextColourHasItsAnsiCode) {
    const char* foregrounds[16] = {"30", "34", "32", "36", "31", "35", "33", "37",
                                   "90", "94", "92", "96", "91", "95", "93", "97"};
    const char* backgrounds[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};
    for (int colour = 0; colour < 16; ++colour) {
        TextScreen screen;
        write(screen, 0, 0, "#", static_cast<std::uint8_t>(colour | (colour & 7) << 4));
        const std::string expected = std::string("\x1b[0;") + foregrounds[colour] + ";" +
                                     backgrounds[colour & 7] + "m#\x1b[0m\n\x1b[0m";
        EXPECT_EQ(terminalTextOf(screen), expected) << "colour " << colour;
    }
}

TEST(TerminalEcho, ABlankScreenPrintsOnlyTheReset) {
    EXPECT_EQ(terminalTextOf(TextScreen{}), "\x1b[0m");
}

// A coloured background is not blank: it stays, even at the end of a line.
TEST(TerminalEcho, TrailingBlanksOnAColouredBackgroundStay) {
    TextScreen screen;
    write(screen, 0, 0, "  ", 0x17);
    EXPECT_EQ(terminalTextOf(screen), "\x1b[0;37;44m  \x1b[0m\n\x1b[0m");
}

// A blank on black is trimmed whatever its character, blink or text colour: the line's own colours
// would show it as a black cell on a terminal with a light background.
TEST(TerminalEcho, TrailingBlanksOnBlackGoWhateverTheirBlinkOrTextColour) {
    struct Case {
        std::uint8_t character;
        std::uint8_t attribute;
    };
    const Case cases[] = {{' ', 0x07}, {' ', 0x0F}, {' ', 0x87}, {0, 0x8C}, {255, 0x07}};
    for (const Case& c : cases) {
        TextScreen screen;
        write(screen, 0, 0, "x", 0x07);
        screen.at(0, 1) = {c.character, c.attribute};
        screen.at(0, 2) = {c.character, c.attribute};
        EXPECT_EQ(terminalTextOf(screen), "\x1b[0;37;40mx\x1b[0m\n\x1b[0m")
            << int{c.character} << " in " << int{c.attribute};
    }
}

}  // namespace
}  // namespace rvx
