// The menu backdrop: the reset, the launches from the right and the drawing with alternating rotors.
#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "frontend/backdrop.h"
#include "front_end_run.h"

namespace rvx::test {
namespace {

class ClockPlatform : public NullPlatform {
public:
    double timeOfDay() override { return 45296.0; }
};

// A solid 15x7 helicopter of one colour.
SpriteBuffer solidHeli(int colour) {
    SpriteBuffer s(static_cast<std::size_t>(Kit::spriteBytes(0, 0, 14, 6)), static_cast<std::uint8_t>(colour));
    s[0] = 15 * 8;
    s[1] = 0;
    s[2] = 7;
    s[3] = 0;
    return s;
}

class Backdrop : public ::testing::Test {
protected:
    Backdrop() {
        // [frame][look]: colour 1 + 2 x frame + look.
        for (int frame = 0; frame < 2; ++frame) {
            for (int look = 0; look < 2; ++look) game.resources.heliSprites[frame][look] = solidHeli(1 + 2 * frame + look);
        }
        game.resources.sineTable = programSineTable();
    }
    int pixel(int x, int y) { return game.kit.getPixel(1, x, y); }

    ClockPlatform platform;
    Game game{platform};
};

TEST_F(Backdrop, AfterAResetTheFirstStepLaunchesElevenOutOfSight) {
    for (BackdropObject& o : game.frontEnd.backdropObjects) o = BackdropObject{100, 99, 50, 1, 30, 4};
    resetBackdrop(game);
    for (const BackdropObject& o : game.frontEnd.backdropObjects) {
        EXPECT_EQ(o.x, -20);
        EXPECT_GE(o.speed, 1);
        EXPECT_LE(o.speed, 6);
        EXPECT_EQ(std::tie(o.baseY, o.look, o.angle, o.angleStep), std::make_tuple(50, 1, 30, 4));
    }

    // The generator's fixed start and the clock at 12:34:56 give these launches, one a record:
    // speed, height, look, bobbing rate.
    const std::tuple<int, int, int, int> expected[11] = {
        {6, 179, 0, 4}, {9, 115, 0, 5}, {8, 65, 1, 1},  {3, 132, 1, 2}, {6, 175, 1, 2}, {8, 41, 0, 4},
        {3, 31, 1, 2},  {3, 60, 1, 4},  {6, 138, 0, 1}, {6, 173, 1, 5}, {4, 187, 0, 5}};
    runBackdropStep(game);
    for (int i = 0; i < 21; ++i) {
        const BackdropObject& o = game.frontEnd.backdropObjects[i];
        if (i > 10) {
            EXPECT_EQ(o.x, -20) << i;  // the last ten records never fly
            continue;
        }
        EXPECT_EQ(std::tie(o.x, o.angle), std::make_tuple(330, 34)) << i;
        EXPECT_EQ(std::tie(o.speed, o.baseY, o.look, o.angleStep), expected[i]) << i;
    }
    EXPECT_TRUE(std::all_of(game.kit.layer(1).begin(), game.kit.layer(1).end(), [](auto p) { return p == 0; }));
    EXPECT_EQ(game.view.rotorToggle, -1);
}

TEST_F(Backdrop, LaunchesTakeEveryValueOfTheirRangesAndNoOther) {
    std::set<int> speeds, heights, looks, rates;
    resetBackdrop(game);
    for (int step = 0; step < 20000; ++step) {
        runBackdropStep(game);
        for (int i = 0; i < 11; ++i) {
            const BackdropObject& o = game.frontEnd.backdropObjects[i];
            if (o.x != 330) continue;  // launched in this step
            speeds.insert(o.speed);
            heights.insert(o.baseY);
            looks.insert(o.look);
            rates.insert(o.angleStep);
        }
    }
    auto range = [](int from, int to) {
        std::set<int> values;
        for (int v = from; v <= to; ++v) values.insert(v);
        return values;
    };
    EXPECT_EQ(speeds, range(3, 10));
    EXPECT_EQ(heights, range(0, 199));
    EXPECT_EQ(looks, range(0, 1));
    EXPECT_EQ(rates, range(1, 6));
}

// A helicopter is launched again only once it is past x = -10: at -10 it is still drawn (its five
// rightmost columns on the screen) and the generator is left alone.
TEST_F(Backdrop, AHelicopterAtMinusTenIsDrawnAndLaunchedOnlyInTheNextStep) {
    const int speeds[] = {4, 5, 10};
    for (int speed : speeds) {
        SCOPED_TRACE(speed);
        for (BackdropObject& o : game.frontEnd.backdropObjects) o = BackdropObject{400, 1, 0, 0, 0, 0};
        game.frontEnd.backdropObjects[0] = BackdropObject{speed - 10, speed, 100, 0, 0, 0};
        const std::uint64_t before = game.kit.random().state();
        game.kit.clearLayer(1);
        runBackdropStep(game);
        const BackdropObject& o = game.frontEnd.backdropObjects[0];
        EXPECT_EQ(std::tie(o.x, o.speed), std::make_tuple(-10, speed));
        EXPECT_EQ(game.kit.random().state(), before);
        EXPECT_NE(pixel(4, 100), 0);
        EXPECT_EQ(pixel(5, 100), 0);
        runBackdropStep(game);
        EXPECT_EQ(o.x, 330);
        EXPECT_NE(game.kit.random().state(), before);
    }
}

TEST_F(Backdrop, ElevenAreDrawnWithAlternatingRotorsAndRowsRoundedHalvesToEven) {
    // Sines whose 40-fold is a half: 2.5, 7.5 and -2.5.
    game.resources.sineTable[1] = 1.0f / 16;
    game.resources.sineTable[2] = 3.0f / 16;
    game.resources.sineTable[3] = -1.0f / 16;
    struct Row {
        int baseY, angle, y;
    };
    const Row rows[11] = {{20, 0, 20},  {36, 1, 38},  {50, 2, 58},   {65, 3, 62},   {80, 0, 80},  {95, 1, 98},
                          {110, 2, 118}, {124, 3, 122}, {140, 0, 140}, {155, 1, 158}, {170, 2, 178}};
    for (int i = 0; i < 11; ++i) {
        game.frontEnd.backdropObjects[i] = BackdropObject{25 * i + 2, 2, rows[i].baseY, i % 3 == 0 ? 1 : 0, rows[i].angle, 0};
    }
    for (int step = 0; step < 2; ++step) {
        game.kit.clearLayer(1);
        runBackdropStep(game);
        for (int i = 0; i < 11; ++i) {
            const int x = 25 * i - 2 * step, y = rows[i].y;
            // Neighbours show opposite frames, and every helicopter the other frame in the next pass.
            const int frame = (i + step) % 2;
            const int colour = 1 + 2 * frame + (i % 3 == 0 ? 1 : 0);
            EXPECT_EQ(pixel(std::max(x, 0), y), colour) << i << " step " << step;
            EXPECT_EQ(pixel(x + 14, y + 6), colour) << i << " step " << step;
            EXPECT_EQ(pixel(x + 15, y), 0) << i << " step " << step;
            EXPECT_EQ(pixel(x + 14, y - 1), 0) << i << " step " << step;
        }
    }
}

TEST_F(Backdrop, HelicoptersAtTheEdgesAreClipped) {
    game.frontEnd.backdropObjects[0] = BackdropObject{1, 6, 100, 0, 0, 0};   // drawn at x -5
    game.frontEnd.backdropObjects[1] = BackdropObject{313, 2, 196, 0, 0, 0};  // at x 311, y 196
    for (int i = 2; i < 11; ++i) game.frontEnd.backdropObjects[i] = BackdropObject{400, 1, 0, 0, 0, 0};
    runBackdropStep(game);
    EXPECT_EQ(pixel(0, 100), 1);
    EXPECT_EQ(pixel(9, 106), 1);
    EXPECT_EQ(pixel(10, 100), 0);
    EXPECT_EQ(pixel(319, 199), 3);
    EXPECT_EQ(pixel(311, 195), 0);
}

// Through the program: solid helicopters of colour 7, a colour nothing else on the menu uses.
class BackdropInTheMenu : public FrontEndRun {
protected:
    void SetUp() override {
        FrontEndRun::SetUp();
        writeBytes(dir / "erccop.raw", Bytes(15 * 14, 7));
    }
    // The leftmost column that shows a helicopter, or 320 for none.
    int leftmostHeli(const std::string& dump) {
        std::vector<std::uint8_t> p = pixels(dump);
        int left = 320;
        for (std::size_t i = 0; i < p.size(); ++i) {
            if (p[i] == 7) left = std::min(left, static_cast<int>(i % 320));
        }
        return left;
    }
};

TEST_F(BackdropInTheMenu, EveryMenuEntryStartsAFreshFlightFromTheRight) {
    runOk("wait 1\ndump p1.bin\nwait 1\ndump p2.bin\nwait 3\ndump p5.bin\nwait 45\ndump p50.bin\n"
          "press enter\nuntil play\nwait 2\npress esc\nuntil menu\nwait 1\ndump back1.bin\nwait 4\ndump back5.bin\nend\n");
    EXPECT_EQ(leftmostHeli("p1.bin"), 320);  // all launched at 330
    // After n passes none has come further than 330 - 10 (n - 1), the fastest speed.
    EXPECT_GE(leftmostHeli("p2.bin"), 320);
    EXPECT_GE(leftmostHeli("p5.bin"), 290);
    EXPECT_LT(leftmostHeli("p5.bin"), 320);
    EXPECT_LT(leftmostHeli("p50.bin"), 160);
    EXPECT_EQ(leftmostHeli("back1.bin"), 320);
    EXPECT_GE(leftmostHeli("back5.bin"), 290);
}

}  // namespace
}  // namespace rvx::test
