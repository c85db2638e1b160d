// The kit font: spacing column, coverage, baseline and the accented letters the game prints.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "kit/font.h"

namespace rvx {
namespace {

bool isBlank(const Glyph& glyph) {
    for (std::uint8_t row : glyph) {
        if (row != 0) return false;
    }
    return true;
}

// Row 0 is the top, so the scan starts at row 7 and stops at the first row with a pixel. A blank
// glyph gives -1, which matches neither row the baseline test expects.
int lowestSetRow(const Glyph& glyph) {
    for (int row = 7; row >= 0; --row) {
        if (glyph[row] != 0) return row;
    }
    return -1;
}

int highestSetRow(const Glyph& glyph) {
    for (int row = 0; row < 8; ++row) {
        if (glyph[row] != 0) return row;
    }
    return 8;
}

// Runs of neighbouring set pixels across the given rows merged into one line.
int separateMarks(const Glyph& glyph, int firstRow, int lastRow) {
    // OR-ing the rows drops their vertical order, so marks that share or touch columns count as
    // one even when they sit in different rows. Rows merging to 0x6C, binary 01101100, give two
    // runs. An empty row range gives 0.
    std::uint8_t merged = 0;
    for (int row = firstRow; row <= lastRow; ++row) merged = static_cast<std::uint8_t>(merged | glyph[row]);
    int runs = 0;
    bool inRun = false;
    for (int column = 0; column < 8; ++column) {
        // Bit 7 is the leftmost pixel: column 0 tests 0x80 and column 7 tests 0x01.
        const bool set = (merged & (0x80 >> column)) != 0;
        if (set && !inRun) ++runs;
        inRun = set;
    }
    return runs;
}

TEST(KitFont, EveryGlyphLeavesItsRightmostColumnForSpacing) {
    for (int code = 0; code < 256; ++code) {
        for (std::uint8_t row : kitFont()[code]) EXPECT_EQ(row & 1, 0) << "code " << code;
    }
}

TEST(KitFont, PrintableAsciiIsDrawnAndEveryGlyphIsDistinct) {
    EXPECT_TRUE(isBlank(kitFont()[0]));
    EXPECT_TRUE(isBlank(kitFont()[' ']));
    std::set<Glyph> seen;
    for (int code = '!'; code <= '~'; ++code) {
        EXPECT_FALSE(isBlank(kitFont()[code])) << "'" << static_cast<char>(code) << "'";
        // insert gives false in second when an equal glyph is already in the set, so a repeat is
        // reported at the later code.
        EXPECT_TRUE(seen.insert(kitFont()[code]).second) << "'" << static_cast<char>(code) << "' repeats a glyph";
    }
}

TEST(KitFont, LettersShareOneBaselineAndOnlyDescendersGoBelowIt) {
    const std::set<char> descenders{'g', 'j', 'p', 'q', 'y'};
    for (char first : {'A', 'a'}) {
        for (char letter = first; letter < first + 26; ++letter) {
            // Rows count from 0, so the baseline is the seventh row and descenders reach the
            // eighth and last.
            const int expected = descenders.count(letter) ? 7 : 6;
            EXPECT_EQ(lowestSetRow(kitFont()[static_cast<unsigned char>(letter)]), expected) << letter;
        }
    }
}

TEST(KitFont, AUmlautIsTheLetterAWithTwoDotsAboveIt) {
    const Glyph& a = kitFont()['a'];
    const Glyph& aUmlaut = kitFont()[132];
    ASSERT_NE(aUmlaut, a);
    const int topOfA = highestSetRow(a);
    // Rows up to topOfA - 2 are searched for dots and row topOfA - 1 must be empty, so a top below
    // 2 would leave no row for the dots.
    ASSERT_GE(topOfA, 2) << "an a leaves room above it for accents";
    EXPECT_EQ(highestSetRow(aUmlaut), 0);
    EXPECT_EQ(separateMarks(aUmlaut, 0, topOfA - 2), 2);
    EXPECT_EQ(aUmlaut[topOfA - 1], 0) << "the dots stand clear of the letter";
    for (int row = topOfA; row < 8; ++row) EXPECT_EQ(aUmlaut[row], a[row]) << "row " << row;
}

TEST(KitFont, AccentedLettersAreDrawnAndDifferFromTheirBase) {
    const std::pair<int, char> accented[] = {
        {128, 'C'}, {129, 'u'}, {130, 'e'}, {131, 'a'}, {133, 'a'}, {134, 'a'}, {135, 'c'},
        {136, 'e'}, {137, 'e'}, {138, 'e'}, {139, 'i'}, {140, 'i'}, {141, 'i'}, {142, 'A'},
        {143, 'A'}, {144, 'E'}, {145, 'a'}, {146, 'A'}, {147, 'o'}, {148, 'o'}, {149, 'o'},
        {150, 'u'}, {151, 'u'}, {152, 'y'}, {153, 'O'}, {154, 'U'}, {160, 'a'}, {161, 'i'},
        {162, 'o'}, {163, 'u'}, {164, 'n'}, {165, 'N'},
    };
    // Code 132 is not in the table because it has its own test; seeding the set with it still
    // catches another accent that copies it.
    std::set<Glyph> seen{kitFont()[132]};
    for (auto [code, base] : accented) {
        const Glyph& glyph = kitFont()[code];
        EXPECT_FALSE(isBlank(glyph)) << "code " << code;
        EXPECT_NE(glyph, kitFont()[static_cast<unsigned char>(base)]) << "code " << code;
        EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " repeats a glyph";
    }
}

}  // namespace
}  // namespace rvx
