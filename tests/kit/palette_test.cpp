// The display palette: single colours, the VGA default table, fades and rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "kit/kit.h"
#include "kit/vga_palette.h"
#include "support/null_platform.h"

namespace rvx {
namespace {

// Sets, rotates and fades the kit's palette and compares the outcome entry by entry. A palette is
// a flat run of bytes, three to an entry, so small helpers turn an index into a colour that can be
// compared and printed. The colour and rotation tests look only at the palette the kit ends up
// with. The fade tests also read the platform's clock, and one of them walks through the palettes
// the platform recorded, which have to be cleared once the starting palette is in place.
struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb&) const = default;
};

// Entry i takes bytes 3i to 3i + 2, so entry 255 ends at byte 767. There is no range check: i must
// lie in 0 to 255.
Rgb entry(const Palette& palette, int i) {
    return {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
}

// Lets a failed comparison print the three components as numbers. It has to stay in the namespace
// of Rgb for the test library to find it.
std::ostream& operator<<(std::ostream& out, const Rgb& rgb) {
    return out << "(" << rgb.red << ", " << rgb.green << ", " << rgb.blue << ")";
}

// Remembers every palette the kit shows, so a fade's steps can be followed.
class WatchingPlatform : public NullPlatform {
public:
    // Only a change from the last recorded palette is stored, so showing the same one several
    // times counts once.
    void present(const std::uint8_t*, const Palette& palette) override {
        if (shown.empty() || shown.back() != palette) shown.push_back(palette);
    }
    // Oldest first. While this is empty the next palette shown is recorded whatever it is.
    std::vector<Palette> shown;
};

class PaletteTest : public ::testing::Test {
protected:
    // Retraces waited since the given time on the kit's clock.
    long retracesSince(double start) { return std::lround((platform.now() - start) * RetraceHz); }

    // Must be declared before the kit, which is constructed from it and destroyed first.
    WatchingPlatform platform;
    Kit kit{platform};
};

TEST_F(PaletteTest, SetColourMasksComponentsAndIgnoresIndexesOutsideThePalette) {
    kit.setColour(0, 1, 2, 3);
    // Components keep their low six bits: 64 becomes 0, 65 becomes 1 and -1 becomes 63.
    kit.setColour(255, 64, 65, -1);
    EXPECT_EQ(entry(kit.displayPalette(), 0), (Rgb{1, 2, 3}));
    EXPECT_EQ(entry(kit.displayPalette(), 255), (Rgb{0, 1, 63}));
    // A copy, because displayPalette returns the live palette and a reference would be compared
    // with itself.
    const Palette before = kit.displayPalette();
    kit.setColour(256, 9, 9, 9);
    kit.setColour(-1, 9, 9, 9);
    EXPECT_EQ(kit.displayPalette(), before);

    Palette loud;
    // Bytes run 0 to 255 and start over. As 256 is a multiple of 64, masking leaves i % 64:
    // component 200 reads back as 8.
    for (std::size_t i = 0; i < loud.size(); ++i) loud[i] = static_cast<std::uint8_t>(i);
    kit.setPalette(loud);
    Palette read;
    kit.getPalette(read);
    for (std::size_t i = 0; i < read.size(); ++i) ASSERT_EQ(read[i], i % 64) << i;
}

TEST_F(PaletteTest, VgaDefaultPalette) {
    const Palette& vga = vgaDefaultPalette();
    const std::pair<int, Rgb> known[] = {
        {0, {0, 0, 0}},      {1, {0, 0, 42}},     {2, {0, 42, 0}},     {4, {42, 0, 0}},
        {6, {42, 21, 0}},    {7, {42, 42, 42}},   {8, {21, 21, 21}},   {9, {21, 21, 63}},
        {12, {63, 21, 21}},  {14, {63, 63, 21}},  {15, {63, 63, 63}},  {16, {0, 0, 0}},
        {23, {24, 24, 24}},  {31, {63, 63, 63}},  {32, {0, 0, 63}},    {36, {63, 0, 63}},
        {40, {63, 0, 0}},    {41, {63, 16, 0}},   {44, {63, 63, 0}},   {48, {0, 63, 0}},
        {52, {0, 63, 63}},   {55, {0, 16, 63}},   {56, {31, 31, 63}},  {80, {45, 45, 63}},
        {104, {0, 0, 28}},   {128, {14, 14, 28}}, {152, {20, 20, 28}}, {176, {0, 0, 16}},
        {200, {8, 8, 16}},   {224, {11, 11, 16}}, {247, {11, 12, 16}}, {248, {0, 0, 0}},
        {255, {0, 0, 0}},
    };
    for (const auto& [index, rgb] : known) EXPECT_EQ(entry(vga, index), rgb) << "entry " << index;
    // Starts at 17 so that the first comparison is with entry 16, the black end of the ramp.
    for (int i = 17; i < 32; ++i) {
        EXPECT_GT(entry(vga, i).red, entry(vga, i - 1).red) << "grey ramp at " << i;
        EXPECT_EQ(entry(vga, i).red, entry(vga, i).blue);
    }
    // Holds only because nothing in this test has changed the kit's palette yet.
    EXPECT_EQ(kit.displayPalette(), vga) << "the kit starts with it";
}

TEST_F(PaletteTest, RotatePaletteMovesEveryEntryOnePlaceAndWrapsTheEnd) {
    Palette start;
    // The values stay below 64, so masking does not alter them, and neighbouring entries differ:
    // entry 0 is (0, 5, 10) and entry 1 is (15, 20, 25). A shift by the wrong distance of one
    // place therefore shows.
    for (std::size_t i = 0; i < start.size(); ++i) start[i] = static_cast<std::uint8_t>(i * 5 % 64);
    kit.setPalette(start);

    kit.rotatePalette(1, 255, 0);  // the credits
    // This reference follows the kit's palette, so the later checks through p see the later
    // rotations too.
    const Palette& p = kit.displayPalette();
    EXPECT_EQ(entry(p, 0), entry(start, 0));
    EXPECT_EQ(entry(p, 1), entry(start, 255));
    for (int i = 2; i <= 255; ++i) ASSERT_EQ(entry(p, i), entry(start, i - 1)) << i;

    // Direction 1 moves entries down and so undoes the step before it.
    kit.rotatePalette(1, 255, 1);
    EXPECT_EQ(kit.displayPalette(), start);
    // Both ends belong to the range: entry 10 wraps to 20, while 9 and 21 stay put.
    kit.rotatePalette(10, 20, 1);
    EXPECT_EQ(entry(p, 20), entry(start, 10));
    for (int i = 10; i < 20; ++i) ASSERT_EQ(entry(p, i), entry(start, i + 1)) << i;
    EXPECT_EQ(entry(p, 9), entry(start, 9));
    EXPECT_EQ(entry(p, 21), entry(start, 21));

    // The range holds 255 entries, so this many turns change nothing. The shorter turn after it
    // then undoes the one still left on entries 10 to 20.
    for (int i = 0; i < 255; ++i) kit.rotatePalette(1, 255, 0);
    kit.rotatePalette(10, 20, 0);
    EXPECT_EQ(kit.displayPalette(), start) << "255 rotations make a full cycle";
}

// A range reaching past either end of the palette turns only the entries inside it, entry 0 and
// entry 255 included; two entries swap; a range of one entry, or one wholly outside, leaves
// everything alone.
TEST_F(PaletteTest, RotatePaletteKeepsToTheEntriesThatExist) {
    Palette start;
    for (std::size_t i = 0; i < start.size(); ++i) start[i] = static_cast<std::uint8_t>(i * 7 % 64);
    struct Case {
        int first, last, direction;
        std::vector<std::pair<int, int>> moved;  // entry, and the entry of the start it shows now
    };
    // The range is cut to the palette before it turns: -3 to 3 becomes the four entries 0 to 3, so
    // entry 0 takes its colour from entry 3. Cutting -10 to 0 leaves one entry, which has nowhere
    // to go.
    const Case cases[] = {
        {-3, 3, 0, {{0, 3}, {1, 0}, {2, 1}, {3, 2}}},
        {0, 3, 1, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
        {252, 300, 0, {{252, 255}, {253, 252}, {254, 253}, {255, 254}}},
        {252, 255, 1, {{252, 253}, {253, 254}, {254, 255}, {255, 252}}},
        {100, 101, 0, {{100, 101}, {101, 100}}},  // two entries swap places
        {-10, 0, 0, {}},
        {255, 400, 1, {}},
        {300, 310, 0, {}},
        {7, 7, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " to " << c.last << " direction " << c.direction);
        kit.setPalette(start);
        kit.rotatePalette(c.first, c.last, c.direction);
        const Palette& p = kit.displayPalette();
        for (int i = 0; i < 256; ++i) {
            // Entries not listed as moved must still show their own colour, which also catches
            // writes outside the range.
            int from = i;
            for (auto [to, source] : c.moved) {
                if (to == i) from = source;
            }
            ASSERT_EQ(entry(p, i), entry(start, from)) << "entry " << i;
        }
    }
}

// Each step moves every component by one toward the target and is shown for one retrace.
TEST_F(PaletteTest, FadesStepOneUnitPerRetraceAndEndExactlyOnTheTarget) {
    Palette target;
    for (std::size_t i = 0; i < target.size(); ++i) {
        // Targets lie in 0 to 39, so the starting palettes have components both above and below
        // them.
        target[i] = static_cast<std::uint8_t>(i * 11 % 40);
    }
    struct Case {
        const char* name;
        Palette from;
        int steps;
    };
    Palette greyish;
    greyish.fill(30);
    Palette nearly = target;
    nearly[100] = static_cast<std::uint8_t>(nearly[100] + 3);
    // The step count is the largest distance of any component. Component 120 is 63 in the default
    // table and 0 in the target, giving 63 steps; grey 30 is at most 30 away; component 100 starts
    // at 23 and ends at 20, giving 3.
    const Case cases[] = {{"default", vgaDefaultPalette(), 63}, {"grey", greyish, 30},
                          {"three off", nearly, 3}, {"already there", target, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit.setPalette(c.from);
        // Done after setting the start, so that only palettes shown by the fade are counted.
        platform.shown.clear();
        const double start = platform.now();
        kit.fadeToPalette(target);
        EXPECT_EQ(kit.displayPalette(), target);
        EXPECT_EQ(retracesSince(start), c.steps);
        // With no distance to cover, nothing is shown and no retrace is waited for.
        ASSERT_EQ(platform.shown.size(), static_cast<std::size_t>(c.steps));
        Palette previous = c.from;
        for (const Palette& step : platform.shown) {
            for (std::size_t i = 0; i < step.size(); ++i) {
                const int moved = step[i] - previous[i];
                const int wanted = target[i] - previous[i];
                // A component that has arrived must stay still while others are still moving.
                ASSERT_EQ(moved, wanted > 0 ? 1 : wanted < 0 ? -1 : 0) << "component " << i;
            }
            previous = step;
        }
    }
}

TEST_F(PaletteTest, FadeToColourTurnsEveryEntryIntoThatColour) {
    const double start = platform.now();
    kit.fadeToColour(0, 0, 0);
    // The default palette has components of 63, which need 63 steps to reach 0.
    EXPECT_EQ(retracesSince(start), 63);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(entry(kit.displayPalette(), i), (Rgb{0, 0, 0})) << i;
    kit.fadeToColour(10, 20, 30);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(entry(kit.displayPalette(), i), (Rgb{10, 20, 30})) << i;
}

}  // namespace
}  // namespace rvx
