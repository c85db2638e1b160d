// The head-up display, the number format, the "3D-Acceleration" effect and the retrace wait.
#include <gtest/gtest.h>

#include <cmath>

#include "support/play_fixture.h"
#include "view/frame_pacing.h"
#include "view/hud.h"
#include "view/noise_effect.h"
#include "view/number_text.h"

namespace rvx::test {
namespace {

// These tests draw into the kit's layers and read pixels back, or compare with a reference picture
// built by the kit itself. HudTest takes its game state from PlayFixture: a test sets the players
// or the match, calls a drawing function and checks layer 1, with layers 6 and 7 serving as source
// and scratch. The retrace test instead reads the headless platform's clock to count waits. Layer
// 1 has to be cleared between drawings, as earlier pixels would otherwise stay.
TEST(NumberText, BlankBeforeZeroAndUpMinusBeforeTheRest) {
    EXPECT_EQ(numberText(0), " 0");
    EXPECT_EQ(numberText(10), " 10");
    EXPECT_EQ(numberText(32767), " 32767");
    EXPECT_EQ(numberText(-1), "-1");
    EXPECT_EQ(numberText(-32768), "-32768");
}

class HudTest : public ::testing::Test, public PlayFixture {
protected:
    // Layer 1 rows y..y+7 hold exactly the text drawn at x on a blank layer.
    void expectTextAt(const std::string& text, int x, int y, int colour) {
        // Whole rows are compared, so stray pixels beside the text fail too. Layer 7 is
        // overwritten.
        Kit& kit = game.kit;
        kit.clearLayer(7);
        kit.printText(7, text, x, y, colour);
        for (int row = y; row < y + 8; ++row) {
            for (int column = 0; column < 320; ++column) {
                ASSERT_EQ(pixel(1, column, row), pixel(7, column, row)) << text << " at " << column << "," << row;
            }
        }
    }
};

TEST_F(HudTest, TextsAreCentredOnTheirRowsInThePlayersColours) {
    player(0).frags = 0;
    player(0).score = 10;
    player(1).frags = 10;
    player(1).score = 3;
    drawScoreTexts(game);
    // Centring puts 8 characters of 8 pixels at (320 - 64) / 2 = 128, and 9 at (320 - 72) / 2 =
    // 124.
    expectTextAt("Frags: 0", 128, 8, 12);   // 8 characters
    expectTextAt("Score: 10", 124, 16, 12);  // 9 characters
    expectTextAt("Frags: 10", 124, 32, 10);
    expectTextAt("Score: 3", 128, 40, 10);
    // Only the glyphs' pixels are drawn: the background shows between them.
    EXPECT_EQ(pixel(1, 128, 24), 0);
}

// An energy of e fills rows 80 - e to 80, that is e + 1 rows: 35 gives rows 45 to 80, and 0 still
// leaves row 80 lit. Each bar spans six columns, with the columns on both sides blank.
TEST_F(HudTest, EnergyBarsGrowUpFromRow80) {
    for (int energy : {72, 0, 35}) {
        game.kit.clearLayer(1);
        player(0).energy = energy;
        player(1).energy = 72 - energy;
        drawEnergyBars(game);
        const int left[2] = {105, 209}, colour[2] = {12, 10};
        for (int p = 0; p < 2; ++p) {
            const int e = player(p).energy;
            for (int y = 0; y < 200; ++y) {
                const int expected = (y >= 80 - e && y <= 80) ? colour[p] : 0;
                EXPECT_EQ(pixel(1, left[p], y), expected) << energy << " row " << y;
                EXPECT_EQ(pixel(1, left[p] + 5, y), expected) << energy << " row " << y;
            }
            EXPECT_EQ(pixel(1, left[p] - 1, 80), 0);
            EXPECT_EQ(pixel(1, left[p] + 6, 80), 0);
        }
    }
}

TEST_F(HudTest, OverviewMarkersAtAQuarterScaleInTheirOrder) {
    struct Marker {
        int* x;
        int* y;
        int colour;
    };
    MatchState& m = game.match;
    const Marker markers[] = {{&player(0).homeX, &player(0).homeY, 4}, {&player(1).homeX, &player(1).homeY, 2},
                              {&player(0).px, &player(0).py, 12},      {&player(1).px, &player(1).py, 10},
                              {&m.goalX, &m.goalY, 14}};
    // Each marker alone in its place, at the corners of the map.
    const int places[5][2] = {{0, 0}, {639, 399}, {3, 7}, {4, 8}, {320, 200}};
    // A map point lands on (80 + x / 4, 98 + y / 4), rounded down: (639, 399) gives (80 + 159, 98
    // + 99) = (239, 197), while x = 3 still falls in column 80.
    const int pixels[5][2] = {{80, 98}, {239, 197}, {80, 99}, {81, 100}, {160, 148}};
    for (int k = 0; k < 5; ++k) {
        *markers[k].x = places[k][0];
        *markers[k].y = places[k][1];
    }
    drawOverviewMarkers(game);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(pixel(1, pixels[k][0], pixels[k][1]), markers[k].colour) << k;
    // All on one pixel: each later one covers the ones before.
    for (int last = 0; last < 5; ++last) {
        // Markers up to last share (100, 100), which is pixel (105, 123); the others wait at (400,
        // 300), out of the way.
        for (int k = 0; k < 5; ++k) {
            *markers[k].x = k <= last ? 100 : 400;
            *markers[k].y = k <= last ? 100 : 300;
        }
        game.kit.clearLayer(1);
        drawOverviewMarkers(game);
        EXPECT_EQ(pixel(1, 105, 123), markers[last].colour) << last;
    }
}

// What the effect must do, column by column, with the kit's own one-column scroll.
void effectByScrolls(Kit& kit) {
    for (int c = 0; c < 320; ++c) kit.scrollArea(1, c, 0, c, 199, static_cast<int>(std::floor(kit.rnd() * 2)));
}

TEST_F(HudTest, EffectShiftsEveryColumnByOnePixelAsTheKitsScrollWould) {
    Kit& kit = game.kit;
    // Going down a column the value rises by 65 modulo 256 per row, so a shift up never looks like
    // a shift down.
    for (int i = 0; i < ScreenBytes; ++i) kit.layerSegment(6)[i] = static_cast<std::uint8_t>((i * 37 + i / 320) & 0xFF);
    for (int round = 0; round < 3; ++round) {
        const Random before = kit.random();
        kit.copyLayer(6, 1);
        effectByScrolls(kit);
        const Layer expected = kit.layer(1);
        const Random afterScrolls = kit.random();

        // Rewinding the generator gives the effect the same draws as the scrolls had.
        kit.random() = before;
        kit.copyLayer(6, 1);
        applyNoiseEffect(kit);
        EXPECT_EQ(kit.random().state(), afterScrolls.state());  // 320 numbers drawn, no more
        ASSERT_TRUE(kit.layer(1) == expected) << "round " << round;

        // Every column moved by one, up or down, and both ways occur.
        int up = 0, down = 0;
        const Layer& source = kit.layer(6);
        for (int c = 0; c < 320; ++c) {
            auto at = [&](const Layer& l, int y) { return l[y * 320 + c]; };
            bool movedUp = true, movedDown = true;
            for (int y = 0; y < 200; ++y) {
                // A column moved up keeps rows 198 and 199 and shows row y + 1 elsewhere; one
                // moved down keeps rows 0 and 1 and shows row y - 1 elsewhere.
                movedUp &= at(expected, y) == at(source, y <= 197 ? y + 1 : y);
                movedDown &= at(expected, y) == at(source, y >= 2 ? y - 1 : y);
            }
            EXPECT_NE(movedUp, movedDown) << c;
            up += movedUp;
            down += movedDown;
        }
        EXPECT_GT(up, 100);
        EXPECT_GT(down, 100);
    }
}

TEST(FramePacing, CountsOfZeroOrLessWaitNothingAndAboveSevenWaitSeven) {
    struct Case {
        int waitVBlank, vblankCount, waits;
    };
    // A waitVBlank of -1 counts as on, as does 1; 0 switches the wait off whatever the count.
    const Case cases[] = {{0, 3, 0}, {0, 0, 0}, {1, 0, 0}, {1, -4, 0}, {1, 1, 1}, {-1, 3, 3}, {1, 7, 7}, {1, 8, 7}, {1, 30000, 7}};
    for (const Case& c : cases) {
        Settings settings;
        settings.waitVBlank = c.waitVBlank;
        settings.vblankCount = c.vblankCount;
        EXPECT_EQ(retraceWaits(settings), c.waits) << c.waitVBlank << "," << c.vblankCount;

        // A new platform per case starts its clock at 0, so now() times RetraceHz is the number of
        // waits.
        HeadlessPlatform platform{HeadlessOptions{}};
        Kit kit(platform);
        waitRetraceAsSet(kit, settings);
        EXPECT_NEAR(platform.now() * RetraceHz, c.waits, 1e-9) << c.waitVBlank << "," << c.vblankCount;
    }
}

}  // namespace
}  // namespace rvx::test
