// The two views: cameras, the window's world picture in up to four pieces, and what is drawn in it.
#include <gtest/gtest.h>

#include "support/play_fixture.h"
#include "view/camera.h"
#include "view/draw_view.h"
#include "view/view_contents.h"

namespace rvx::test {
namespace {

TEST(Camera, CentresOnTheReferencePointInsideTheWorld) {
    struct Case {
        int px, py, camX, camY;
    };
    const Case cases[] = {
        {30, 20, 0, 0}, {600, 380, 544, 328}, {48, 36, 0, 0}, {49, 37, 1, 1},
        {592, 364, 544, 328}, {591, 363, 543, 327}, {0, 399, 0, 328}, {639, 0, 544, 0}, {300, 200, 252, 164},
    };
    for (const Case& c : cases) {
        Camera camera = cameraFor(c.px, c.py);
        EXPECT_EQ(camera.camX, c.camX) << c.px;
        EXPECT_EQ(camera.camY, c.camY) << c.py;
    }
}

TEST(Camera, InViewIncludesBothEdges) {
    const Camera camera{100, 50};
    struct Case {
        int wx, wy, expected;
    };
    const Case cases[] = {
        {100, 50, -1}, {195, 121, -1}, {196, 50, 0}, {100, 122, 0}, {99, 60, 0}, {150, 49, 0}, {195, 122, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(inView(c.wx, c.wy, camera), c.expected) << c.wx << "," << c.wy;
}

class ViewTest : public ::testing::Test, public PlayFixture {
protected:
    // Every window pixel shows the world pixel its camera puts there.
    void expectWindowShowsWorld(const Camera& camera, int ox, int oy) {
        int wrong = 0;
        for (int j = 0; j < 72; ++j) {
            for (int i = 0; i < 96; ++i) {
                if (pixel(1, ox + i, oy + j) != worldColour(camera.camX + i, camera.camY + j) && wrong++ < 5) {
                    ADD_FAILURE() << "camera " << camera.camX << "," << camera.camY << " window pixel " << i << "," << j;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
};

TEST_F(ViewTest, WindowIsStitchedFromTheQuartersItStraddles) {
    // One piece, a column or a row from the next quarter, four pieces, and windows wholly in the
    // right or bottom quarters.
    const Camera cameras[] = {{0, 0}, {224, 128}, {225, 128}, {224, 129}, {300, 150}, {319, 199},
                              {320, 0}, {0, 200}, {320, 200}, {544, 328}, {310, 328}, {544, 190}};
    for (const Camera& camera : cameras) {
        game.kit.clearLayer(1);
        drawView(game, camera, 216, 8, 12);
        expectWindowShowsWorld(camera, 216, 8);
        // The outline just outside the window, and nothing beyond it.
        for (int x = 215; x <= 312; ++x) {
            EXPECT_EQ(pixel(1, x, 7), 12);
            EXPECT_EQ(pixel(1, x, 80), 12);
            EXPECT_EQ(pixel(1, x, 81), 0);
        }
        for (int y = 7; y <= 80; ++y) {
            EXPECT_EQ(pixel(1, 215, y), 12);
            EXPECT_EQ(pixel(1, 312, y), 12);
            EXPECT_EQ(pixel(1, 313, y), 0);
        }
    }
}

TEST_F(ViewTest, CamerasFollowTheHelicoptersAndEachViewHasItsPlace) {
    place(0, 6000, 3800);
    place(1, 250, 180);
    updateCameras(game);
    EXPECT_EQ(game.view.cameras[0].camX, 544);
    EXPECT_EQ(game.view.cameras[0].camY, 328);
    EXPECT_EQ(game.view.cameras[1].camX, 0);
    EXPECT_EQ(game.view.cameras[1].camY, 0);
    player(0).frameColour = 15;
    player(1).frameColour = 12;
    drawPlayerView(game, 0);
    drawPlayerView(game, 1);
    EXPECT_EQ(pixel(1, 7, 7), 15);
    EXPECT_EQ(pixel(1, 215, 7), 12);
    // Away from the helicopters, each window shows its own camera's world.
    EXPECT_EQ(pixel(1, 8 + 2, 8 + 2), worldColour(546, 330));
    EXPECT_EQ(pixel(1, 216 + 90, 8 + 70), worldColour(90, 70));
}

// Where player p's helicopter shows in layer 1: the sprite column each of the 15 columns starting
// at x holds on row y, or -1 where it does not show.
std::vector<int> heliColumns(const PlayFixture& f, int frame, int p, int x, int y) {
    std::vector<int> columns;
    for (int c = 0; c < 15; ++c) {
        int colour = f.pixel(1, x + c, y) - heliColour(frame, p, 0);
        columns.push_back(colour >= 0 && colour < 15 ? colour : -1);
    }
    return columns;
}

TEST_F(ViewTest, HelicopterIsDrawnFromSevenLeftFourUpMirroredWhenFacingRightWithTheRotorFrame) {
    const std::vector<int> asStored{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    const std::vector<int> mirrored{14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    struct Case {
        int facing, rotorToggle, frame;
        const std::vector<int>& columns;
    };
    const Case cases[] = {{0, 0, 1, asStored}, {1, 0, 1, mirrored}, {0, -1, 0, asStored}, {1, -1, 0, mirrored}};
    for (const Case& c : cases) {
        game.kit.clearLayer(1);
        place(0, 3000, 2000);  // camera (252, 164): the point is window column 48, row 36
        player(0).facing = c.facing;
        game.view.rotorToggle = c.rotorToggle;
        updateCameras(game);
        drawPlayerView(game, 0);
        for (int row = 0; row < 7; ++row) EXPECT_EQ(heliColumns(*this, c.frame, 0, 8 + 48 - 7, 8 + 36 - 4 + row), c.columns);
        EXPECT_EQ(pixel(1, 8 + 48 - 8, 8 + 36), worldColour(292, 200));
        EXPECT_EQ(pixel(1, 8 + 48 + 8, 8 + 36), worldColour(308, 200));
        EXPECT_EQ(pixel(1, 8 + 48, 8 + 36 - 5), worldColour(300, 195));
        EXPECT_EQ(pixel(1, 8 + 48, 8 + 36 + 3), worldColour(300, 203));
    }
}

TEST_F(ViewTest, PicturesAreClippedToTheLayerNotToTheWindow) {
    // Player 1 in the world's top-left corner: his helicopter starts at (1, 4), over the outline.
    place(0, 0, 0);
    place(1, 3000, 3000);
    updateCameras(game);
    drawPlayerView(game, 0);
    EXPECT_EQ(heliColumns(*this, game.view.rotorToggle + 1, 0, 1, 4), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(pixel(1, 0, 4), 0);

    // Player 2's home base just inside the right edge of his window spills over the outline.
    place(1, 3000, 2000);  // camera (252, 164): window columns 252..347
    player(1).homeX = 347;
    player(1).homeY = 200;
    updateCameras(game);
    drawPlayerView(game, 1);
    for (int x = 216 + 95 - 8; x <= 216 + 95 + 7; ++x) EXPECT_EQ(pixel(1, x, 8 + 36), HomeColour[1]) << x;
    EXPECT_EQ(pixel(1, 216 + 95 + 8, 8 + 36), 0);
}

TEST_F(ViewTest, PicturesWhosePointIsOutsideTheWindowAreNotDrawn) {
    place(0, 3000, 2000);  // camera (252, 164), window 252..347 x 164..235
    game.match.goalX = 400;
    game.match.goalY = 400;
    for (int p = 0; p < 2; ++p) {
        player(p).homeX = 600;
        player(p).homeY = 20;
    }
    // The other helicopter one pixel left of the window would reach seven pixels into it.
    place(1, 2510, 2000);
    updateCameras(game);
    game.kit.clearLayer(1);
    drawPlayerView(game, 0);
    for (int x = 8; x < 8 + 7; ++x) EXPECT_EQ(pixel(1, x, 8 + 36), worldColour(252 + x - 8, 200)) << x;
    // On the window's edge it is drawn.
    place(1, 2520, 2000);
    game.kit.clearLayer(1);
    drawPlayerView(game, 0);
    EXPECT_EQ(pixel(1, 8, 8 + 36) - heliColour(game.view.rotorToggle + 1, 1, 0), 7);
    EXPECT_EQ(pixel(1, 1, 8 + 36) - heliColour(game.view.rotorToggle + 1, 1, 0), 0);
}

TEST_F(ViewTest, BasesAndTheGoalCoverExactlyTheirBoxesAroundTheirPoints) {
    // Each picture alone in the window of a camera at (252, 164), away from the own helicopter at
    // window column 48, row 36: a base is 16 x 16 from 8 left and 8 up of its point, the goal
    // object 8 x 16 from 4 left and 8 up.
    struct Picture {
        const char* name;
        int x, y;  // the reference point in the world
        int left, up, width, height;
    };
    for (int own = 0; own < 2; ++own) {
        SCOPED_TRACE("view " + std::to_string(own + 1));
        const int other = 1 - own;
        place(own, 3000, 2000);
        place(other, own == 0 ? 5000 : 1000, 3800);  // out of this window
        player(own).homeX = 330;
        player(own).homeY = 220;
        player(other).homeX = 270;
        player(other).homeY = 225;
        game.match.goalX = 270;
        game.match.goalY = 180;
        const Picture pictures[] = {
            {"own base", 330, 220, 8, 8, 16, 16},
            {"other base", 270, 225, 8, 8, 16, 16},
            {"goal", 270, 180, 4, 8, 8, 16},
        };
        const int colours[] = {HomeColour[own], HomeColour[other], GoalColour};
        updateCameras(game);
        game.kit.clearLayer(1);
        drawPlayerView(game, own);
        const int ox = viewOrigins[own].ox, oy = viewOrigins[own].oy;
        for (int k = 0; k < 3; ++k) {
            const Picture& p = pictures[k];
            SCOPED_TRACE(p.name);
            // Window column and row of the box's top-left corner.
            const int left = p.x - p.left - 252, top = p.y - p.up - 164;
            int wrong = 0;
            for (int j = 0; j < 72; ++j) {
                for (int i = 0; i < 96; ++i) {
                    const bool inBox = i >= left && i < left + p.width && j >= top && j < top + p.height;
                    if ((pixel(1, ox + i, oy + j) == colours[k]) != inBox && wrong++ < 5) {
                        ADD_FAILURE() << "window pixel " << i << "," << j << (inBox ? " not covered" : " covered");
                    }
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_F(ViewTest, LaterPicturesCoverEarlierOnesInTheOrderOfTheView) {
    // Everything at one point: other base, own base, other helicopter, own helicopter, goal.
    for (int own = 0; own < 2; ++own) {
        place(0, 3000, 2000);
        place(1, 3000, 2000);
        for (int p = 0; p < 2; ++p) {
            player(p).homeX = 300;
            player(p).homeY = 200;
        }
        game.match.goalX = 300;
        game.match.goalY = 200;
        updateCameras(game);
        game.kit.clearLayer(1);
        const int ox = viewOrigins[own].ox, oy = viewOrigins[own].oy;
        const int frame = game.view.rotorToggle + 1;
        drawPlayerView(game, own);
        EXPECT_EQ(pixel(1, ox + 48, oy + 36), GoalColour);              // goal 44..51 x 28..43
        EXPECT_EQ(pixel(1, ox + 48 + 6, oy + 36), heliColour(frame, own, 13));  // the own helicopter
        EXPECT_EQ(pixel(1, ox + 48 - 8, oy + 36 - 8), HomeColour[own]);  // the own base over the other's
        game.match.goalX = 500;
        player(own).px = 500;  // the own helicopter is always drawn, but now elsewhere
        game.kit.clearLayer(1);
        drawPlayerView(game, own);
        EXPECT_EQ(pixel(1, ox + 48, oy + 36), heliColour(frame, 1 - own, 7));
    }
}

TEST(Rotor, FlipsBetweenTheTwoFrames) {
    ViewState view;
    flipRotor(view);
    EXPECT_EQ(view.rotorToggle, -1);
    flipRotor(view);
    EXPECT_EQ(view.rotorToggle, 0);
}

}  // namespace
}  // namespace rvx::test
