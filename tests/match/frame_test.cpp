// The frame as a whole: what it composes and shows, in which order, and how it ends.
#include <gtest/gtest.h>

#include "match/frame.h"
#include "support/play_fixture.h"

namespace rvx::test {
namespace {

class FrameTest : public ::testing::Test, public PlayFixture {
protected:
    FrameTest() {
        place(0, 1000, 1000);
        place(1, 5000, 3000);
        // A background the frame must start from: the overview box's outline.
        game.kit.drawBox(6, 79, 97, 240, 198, 15);
    }
    // Rows y..y+7 between the energy bars on layer 0 against the text drawn alone at x.
    bool screenShowsText(const std::string& text, int x, int y, int colour) {
        Kit& kit = game.kit;
        kit.clearLayer(7);
        kit.printText(7, text, x, y, colour);
        for (int row = y; row < y + 8; ++row) {
            for (int column = 111; column < 209; ++column) {
                if (pixel(0, column, row) != pixel(7, column, row)) return false;
            }
        }
        return true;
    }
};

TEST_F(FrameTest, EscapeFinishesAndShowsTheFrameThenPointsTheMenuAtReturnToGame) {
    player(0).vx = 30;
    EXPECT_FALSE(playFrame(game));
    EXPECT_EQ(game.frontEnd.menuCursor, 0);
    hold(scancode::escape);
    const int toggle = game.view.rotorToggle;
    EXPECT_TRUE(playFrame(game));
    EXPECT_EQ(game.frontEnd.menuCursor, 1);
    EXPECT_EQ(player(0).x10, 1060);
    EXPECT_EQ(player(0).prevX10, 1060);
    EXPECT_NE(game.view.rotorToggle, toggle);
    EXPECT_TRUE(game.kit.layer(0) == game.kit.layer(1));
    EXPECT_EQ(pixel(0, 7, 7), 15);  // the left view's outline is on the screen
    EXPECT_TRUE(screenShowsText("Frags: 0", 128, 8, 12));
}

TEST_F(FrameTest, EveryFrameStartsAgainFromTheBackground) {
    playFrame(game);
    EXPECT_EQ(pixel(0, 79, 97), 15);
    EXPECT_EQ(pixel(0, 1000 / 40 + 80, 1000 / 40 + 98), 12);  // player 1's marker
    place(0, 2000, 1000);
    playFrame(game);
    EXPECT_EQ(pixel(0, 105, 98 + 25), 0);  // the old marker is gone
    EXPECT_EQ(pixel(0, 2000 / 40 + 80, 1000 / 40 + 98), 12);
    // The frame colours are white again in every frame.
    player(0).frameColour = player(1).frameColour = 12;
    playFrame(game);
    EXPECT_EQ(player(0).frameColour, 15);
    EXPECT_EQ(pixel(0, 215, 7), 15);
}

TEST_F(FrameTest, FragTextShowsTheCountFromBeforeThisFramesReentryTheBarTheOneAfter) {
    player(0).energy = -1;
    playFrame(game);
    EXPECT_EQ(player(1).frags, 1);
    EXPECT_TRUE(screenShowsText("Frags: 0", 128, 32, 10));
    for (int y = 8; y <= 80; ++y) EXPECT_EQ(pixel(0, 105, y), 12) << y;  // full again at once
    playFrame(game);
    EXPECT_TRUE(screenShowsText("Frags: 1", 128, 32, 10));
}

TEST_F(FrameTest, RotorPicturesAlternateFromFrameToFrame) {
    // Player 1's helicopter at window column 48, row 36 of the left view: picture column 7 there.
    int frames[4];
    for (int& frame : frames) {
        playFrame(game);
        frame = (pixel(0, 8 + 48, 8 + 36) - heliColour(0, 0, 7)) / 30;
    }
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_EQ(frames[0], frames[2]);
    EXPECT_EQ(frames[1], frames[3]);
    EXPECT_EQ(frames[3], game.view.rotorToggle + 1);
}

TEST_F(FrameTest, RetraceWaitAndEffectFollowTheSettings) {
    Settings& s = game.frontEnd.settings;
    struct Case {
        int waitVBlank, vblankCount, retraces;
    };
    const Case cases[] = {{0, 3, 0}, {1, 3, 3}, {1, 0, 0}, {1, 12, 7}};
    for (const Case& c : cases) {
        s.waitVBlank = c.waitVBlank;
        s.vblankCount = c.vblankCount;
        const double before = platform.now();
        playFrame(game);
        EXPECT_NEAR((platform.now() - before) * RetraceHz, c.retraces, 1e-6) << c.waitVBlank << "," << c.vblankCount;
    }
    s.waitVBlank = 0;
    playFrame(game);
    const Layer plain = game.kit.layer(0);
    s.noiseEffect = 1;
    // Layer 6 is left alone, so no frame's jitter builds on the last one.
    const Layer background = game.kit.layer(6);
    for (int round = 0; round < 3; ++round) {
        game.view.rotorToggle = ~game.view.rotorToggle;  // the same rotor picture as the plain frame
        playFrame(game);
        const Layer& shaken = game.kit.layer(0);
        for (int c = 0; c < 320; ++c) {
            bool up = true, down = true;
            for (int y = 0; y < 200; ++y) {
                up &= shaken[y * 320 + c] == plain[(y <= 197 ? y + 1 : y) * 320 + c];
                down &= shaken[y * 320 + c] == plain[(y >= 2 ? y - 1 : y) * 320 + c];
            }
            ASSERT_TRUE(up || down) << "round " << round << " column " << c;
        }
        ASSERT_TRUE(game.kit.layer(6) == background);
    }
}

}  // namespace
}  // namespace rvx::test
