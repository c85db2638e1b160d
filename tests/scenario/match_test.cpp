// Playing a match through the program, headless: flight, walls, re-entry, the play screen, Escape.
#include <gtest/gtest.h>

#include <functional>

#include "kit/kit.h"
#include "support/null_platform.h"
#include "support/fixture_data.h"
#include "support/state_json.h"

namespace rvx::test {
namespace {

// From the title through "New Game" into the first frame of the match.
const char* const toPlay = "until title\npress enter\nuntil menu\nwait 1\npress enter\nuntil play\n";

// The helicopter sheet (15 x 14, frame 0 above frame 1): column c of frame f has colour 20 + 20f + c,
// but the tail column is colour 2, which player 1's pictures turn into 4.
int sheetColour(int frame, int column) { return column == 0 ? 2 : 20 + 20 * frame + column; }
int heliPixel(int player, int frame, int column) {
    int colour = sheetColour(frame, column);
    return colour == 2 && player == 0 ? 4 : colour;
}
constexpr int GoalColour = 90, HomeColour[2] = {91, 92};
// The backdrop: pixel (x, y) of every quarter is (x + y) % 13 + 16.
int backdrop(int wx, int wy) { return (wx % 320 + wy % 200) % 13 + 16; }

struct Screen {
    std::string bytes;
    int at(int x, int y) const { return static_cast<std::uint8_t>(bytes.at(static_cast<std::size_t>(y * 320 + x))); }
};

class MatchScenario : public ::testing::Test {
protected:
    void SetUp() override {
        dir = scratchDir(std::string("match-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        grid = BloxGrid{};
        settings = settingsText(1, 0, 0, 1, 15);
        std::string heli, ctf;
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 15; ++x) heli += static_cast<char>(sheetColour(y / 7, x));
        }
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 48; ++x) ctf += static_cast<char>(x < 8 ? GoalColour : x < 16 ? 0 : HomeColour[(x - 16) / 16]);
        }
        writeFile(dir / "erccop.raw", heli);
        writeFile(dir / "ctfgfx.raw", ctf);
        writeBytes(dir / "sandback.bmp", Bytes(encodeBmp(patternPicture(16, 13))));
        // Tile t of the tile picture is all colour 60 + t.
        IndexedImage tiles;
        tiles.width = 160;
        tiles.height = 8;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 160; ++x) tiles.pixels.push_back(static_cast<std::uint8_t>(60 + x / 8));
        }
        writeBytes(dir / "tpic.pcx", Bytes(encodePcx(tiles)));
    }
    ProgramRun run(const std::string& script) {
        writeDataSet(dir, {{"test.lvl", levelFile({chunk("NAME", text("Test")), chunk("BLOX", bloxBytes(grid)), chunk("FEND", {})})}},
                     settings);
        writeFile(dir / "script.txt", toPlay + script);
        return runRotorvex({"--headless", "--data", ".", "--script", "script.txt"}, dir);
    }
    std::string file(const std::string& name) { return readFile(dir / name); }
    Screen screen(const std::string& name) { return Screen{file(name)}; }
    long field(const std::string& state, int player, const char* key) { return playerField(file(state), player, key); }

    std::filesystem::path dir;
    BloxGrid grid;
    std::string settings;
};

// Both helicopters into the world's top-left corner: first up to the top, then left along it,
// so that no wall below the top row is in the way.
const char* const toTopLeft = "down w\ndown up\nwait 200\ndown a\ndown left\nwait 200\nup a\nup w\nup left\nup up\n";

TEST_F(MatchScenario, FlightFromHeldKeys) {
    ProgramRun r = run(std::string(toTopLeft) +
                       "wait 1\nstate corner.json\n"
                       "down d\ndown left\ndown down\nwait 15\nstate held15.json\n"
                       "down a\ndown up\nwait 5\nstate held20.json\n"
                       "up a\nup d\nup left\nup up\nup down\nwait 10\nstate drift.json\n"
                       "down d\ndown s\ndown right\ndown down\nwait 200\nstate far.json\nend\n");
    ASSERT_EQ(r.exitCode, 0) << r.errorText;
    for (int p = 0; p < 2; ++p) {
        for (const char* key : {"x10", "y10", "vx", "vy", "px", "py", "facing"}) EXPECT_EQ(field("corner.json", p, key), 0) << key;
    }
    struct Expect {
        const char* state;
        int player;
        long x10, y10, vx, vy, facing;
    };
    const Expect expected[] = {
        // Fifteen frames of D from rest reach 60; W released at the top leaves vy 0.
        {"held15.json", 0, 480, 0, 60, 0, 1},
        // Left held at the left edge stops only the horizontal axis.
        {"held15.json", 1, 0, 480, 0, 60, 0},
        // Opposite keys cancel, and A with D held ends facing right.
        {"held20.json", 0, 780, 0, 60, 0, 1},
        {"held20.json", 1, 0, 780, 0, 60, 0},
        // Released, both drift on.
        {"drift.json", 0, 1380, 0, 60, 0, 1},
        {"drift.json", 1, 0, 1380, 0, 60, 0},
        // The right and bottom limits hold them in the far corner.
        {"far.json", 0, 6390, 3990, 0, 0, 1},
        {"far.json", 1, 6390, 3990, 0, 0, 1},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(std::string(e.state) + " player " + std::to_string(e.player + 1));
        EXPECT_EQ(field(e.state, e.player, "x10"), e.x10);
        EXPECT_EQ(field(e.state, e.player, "y10"), e.y10);
        EXPECT_EQ(field(e.state, e.player, "vx"), e.vx);
        EXPECT_EQ(field(e.state, e.player, "vy"), e.vy);
        EXPECT_EQ(field(e.state, e.player, "facing"), e.facing);
        EXPECT_EQ(field(e.state, e.player, "px"), e.x10 / 10);
        EXPECT_EQ(field(e.state, e.player, "py"), e.y10 / 10);
    }
}

TEST_F(MatchScenario, WallsStopTheHelicopterTakeEnergyAndARunOutHelicopterReenters) {
    // One tile thick, in column 40 (pixels 320-327), open only in the top row.
    for (int y = 1; y < 50; ++y) grid[bloxIndex(40, y)] = 1;
    struct Case {
        int damage;
        bool bothPush;
    };
    for (const Case c : {Case{1, false}, Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE("damage " + std::to_string(c.damage) + (c.bothPush ? ", both" : ", player 1"));
        settings = settingsText(c.damage, 0, 0, 1, 15);
        // From the corner, diagonally at full speed into the wall, and on pushing.
        const std::string push = c.bothPush ? "down d\ndown s\ndown right\ndown down\n" : "down d\ndown s\n";
        const std::string release = c.bothPush ? "up d\nup s\nup right\nup down\n" : "up d\nup s\n";
        ProgramRun r = run(std::string(toTopLeft) + "wait 1\n" + push +
                           "wait 60\nstate f60.json\nwait 1\nstate f61.json\nwait 1\nstate f62.json\n"
                           "wait 73\nstate f135.json\ndump f135.bin\nwait 1\nstate f136.json\ndump f136.bin\n" + release +
                           "wait 1\nstate f137.json\ndump f137.bin\nend\n");
        ASSERT_EQ(r.exitCode, 0) << r.errorText;
        EXPECT_EQ(field("f60.json", 0, "x10"), 3180);
        EXPECT_EQ(field("f60.json", 0, "y10"), 3180);
        EXPECT_EQ(field("f60.json", 0, "vx"), 60);
        // The next move would reach pixel 324: put back, stopped on both axes.
        for (const char* key : {"x10", "y10", "prevX10", "prevY10"}) EXPECT_EQ(field("f61.json", 0, key), 3180) << key;
        EXPECT_EQ(field("f61.json", 0, "px"), 318);
        EXPECT_EQ(field("f61.json", 0, "vx"), 0);
        EXPECT_EQ(field("f61.json", 0, "vy"), 0);
        EXPECT_EQ(field("f61.json", 0, "energy"), 72 - c.damage);
        EXPECT_EQ(field("f62.json", 0, "x10"), 3184);
        EXPECT_EQ(field("f62.json", 0, "vx"), 4);
        const int pushers = c.bothPush ? 2 : 1;
        if (!c.damage) {
            EXPECT_EQ(field("f136.json", 0, "energy"), 72);
            EXPECT_LT(field("f136.json", 0, "px"), 320);
            EXPECT_EQ(field("f136.json", 1, "frags"), 0);
            continue;
        }
        // 0 is not below 0: the bar is one row high.
        Screen s135 = screen("f135.bin");
        for (int p = 0; p < pushers; ++p) EXPECT_EQ(field("f135.json", p, "energy"), 0);
        EXPECT_EQ(field("f135.json", 1, "frags"), 0);
        EXPECT_EQ(s135.at(105, 80), 12);
        EXPECT_EQ(s135.at(110, 80), 12);
        EXPECT_EQ(s135.at(105, 79), 0);
        // The next contact takes it below 0: a frag for the other, and back at home, full.
        for (int p = 0; p < pushers; ++p) {
            const std::string who = "player " + std::to_string(p + 1);
            EXPECT_EQ(field("f136.json", p, "energy"), 72) << who;
            EXPECT_EQ(field("f136.json", 1 - p, "frags"), 1) << who;
            EXPECT_EQ(field("f136.json", p, "x10"), 10 * field("f136.json", p, "homeX")) << who;
            EXPECT_EQ(field("f136.json", p, "px"), field("f136.json", p, "homeX")) << who;
            EXPECT_EQ(field("f136.json", p, "vx"), 0) << who;
            EXPECT_EQ(field("f137.json", p, "x10"), 10 * field("f136.json", p, "homeX")) << who;
        }
        EXPECT_EQ(field("f136.json", 0, "frags"), c.bothPush ? 1 : 0);
        // The bar is full again in that frame; the frag shows from the next one.
        Screen s136 = screen("f136.bin"), s137 = screen("f137.bin");
        for (int y = 8; y <= 80; ++y) EXPECT_EQ(s136.at(107, y), 12) << y;
        NullPlatform platform;
        Kit kit(platform);
        auto showsText = [&](const Screen& s, const std::string& text, int y, int colour) {
            kit.clearLayer(1);
            kit.printText(1, text, -32768, y, colour);
            for (int row = y; row < y + 8; ++row) {
                for (int x = 111; x < 209; ++x) {
                    if (s.at(x, row) != kit.getPixel(1, x, row)) return false;
                }
            }
            return true;
        };
        EXPECT_TRUE(showsText(s136, "Frags: 0", 32, 10));
        EXPECT_TRUE(showsText(s137, "Frags: 1", 32, 10));
        EXPECT_EQ(showsText(s137, "Frags: 1", 8, 12), c.bothPush);
    }
}

TEST_F(MatchScenario, EscapeShowsTheFrameFirstAndReturnToGameGoesOnUnchanged) {
    ProgramRun r = run("down d\nwait 5\nstate before.json\npress esc\nuntil menu\nstate menu.json\n"
                       "wait 1\npress enter\nuntil play\nstate resumed.json\nwait 1\nstate after.json\nend\n");
    ASSERT_EQ(r.exitCode, 0) << r.errorText;
    std::string before = file("before.json"), menu = file("menu.json"), resumed = file("resumed.json");
    EXPECT_EQ(jsonNumber(menu, "menuCursor"), 1);
    // The Escape frame was played to its end: moved, and its positions remembered.
    EXPECT_EQ(field("before.json", 0, "vx"), 20);
    EXPECT_EQ(field("menu.json", 0, "vx"), 24);
    EXPECT_EQ(field("menu.json", 0, "x10"), field("before.json", 0, "x10") + 24);
    EXPECT_EQ(field("menu.json", 0, "prevX10"), field("menu.json", 0, "x10"));
    auto players = [](const std::string& s) { return s.substr(s.find("\"players\":"), s.find("\"goalX\"") - s.find("\"players\":")); };
    EXPECT_EQ(players(resumed), players(menu));
    EXPECT_EQ(jsonNumber(resumed, "goalX"), jsonNumber(menu, "goalX"));
    EXPECT_EQ(jsonNumber(resumed, "goalY"), jsonNumber(menu, "goalY"));
    // D is still held: the flight goes on from where it was.
    EXPECT_EQ(field("after.json", 0, "vx"), 28);
    EXPECT_EQ(field("after.json", 0, "x10"), field("menu.json", 0, "x10") + 28);
}

TEST_F(MatchScenario, EffectShiftsEveryColumnOfEachFrameByOnePixel) {
    // The same match twice, without and with the effect.
    const std::string script = "down d\ndown right\nwait 3\ndump a.bin\nwait 1\ndump b.bin\nend\n";
    ASSERT_EQ(run(script).exitCode, 0);
    Screen plain[2] = {screen("a.bin"), screen("b.bin")};
    settings = settingsText(1, 1, 0, 1, 15);
    ProgramRun r = run(script);
    ASSERT_EQ(r.exitCode, 0) << r.errorText;
    Screen shaken[2] = {screen("a.bin"), screen("b.bin")};
    std::string pattern[2];
    for (int f = 0; f < 2; ++f) {
        for (int c = 0; c < 320; ++c) {
            bool up = true, down = true;
            for (int y = 0; y < 200; ++y) {
                up &= shaken[f].at(c, y) == plain[f].at(c, y <= 197 ? y + 1 : y);
                down &= shaken[f].at(c, y) == plain[f].at(c, y >= 2 ? y - 1 : y);
            }
            ASSERT_TRUE(up || down) << "frame " << f << " column " << c;
            pattern[f] += up && down ? '-' : up ? 'u' : 'd';  // '-': a column of one colour
        }
        EXPECT_NE(pattern[f].find('u'), std::string::npos);
        EXPECT_NE(pattern[f].find('d'), std::string::npos);
    }
    EXPECT_NE(pattern[0], pattern[1]);
}

// Where a picture drawn around a reference point lands in a view, for masking it out.
struct Box {
    int x1, y1, x2, y2;
    bool contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

TEST_F(MatchScenario, PlayScreenShowsViewsPicturesMarkersTextsAndBars) {
    ProgramRun r = run("wait 1\nstate start.json\ndump start.bin\n"
                       "down a\ndown w\ndown right\ndown down\nwait 200\nstate corner.json\ndump corner.bin\n"
                       "up a\nup w\nup right\nup down\ndown d\nwait 15\ndown s\nwait 15\nup d\nup s\nwait 25\n"
                       "state mid.json\ndump mid.bin\nend\n");
    ASSERT_EQ(r.exitCode, 0) << r.errorText;

    // At the start each helicopter sits on its base and covers the base's marker.
    Screen start = screen("start.bin");
    for (int p = 0; p < 2; ++p) {
        const long hx = field("start.json", p, "homeX"), hy = field("start.json", p, "homeY");
        EXPECT_EQ(field("start.json", p, "px"), hx);
        const long ox = hx / 4 + 80, oy = hy / 4 + 98;
        const long goalX = jsonNumber(file("start.json"), "goalX") / 4 + 80, goalY = jsonNumber(file("start.json"), "goalY") / 4 + 98;
        if (ox == goalX && oy == goalY) continue;
        if (p == 0 && ox == field("start.json", 1, "px") / 4 + 80 && oy == field("start.json", 1, "py") / 4 + 98) continue;
        EXPECT_EQ(start.at(static_cast<int>(ox), static_cast<int>(oy)), p == 0 ? 12 : 10);
    }

    // Every window pixel not under a picture shows the world its camera sees.
    auto checkViews = [&](const std::string& stateName, const Screen& s) {
        const std::string state = file(stateName);
        const long goalX = jsonNumber(state, "goalX"), goalY = jsonNumber(state, "goalY");
        for (int own = 0; own < 2; ++own) {
            const int ox = own == 0 ? 8 : 216;
            const int camX = std::clamp(static_cast<int>(playerField(state, own, "px")) - 48, 0, 544);
            const int camY = std::clamp(static_cast<int>(playerField(state, own, "py")) - 36, 0, 328);
            std::vector<Box> pictures;
            auto around = [&](long x, long y, int left, int up, int w, int h) {
                const int x1 = static_cast<int>(x) - left - camX + ox, y1 = static_cast<int>(y) - up - camY + 8;
                pictures.push_back({x1, y1, x1 + w - 1, y1 + h - 1});
            };
            for (int p = 0; p < 2; ++p) {
                around(playerField(state, p, "homeX"), playerField(state, p, "homeY"), 8, 8, 16, 16);
                around(playerField(state, p, "px"), playerField(state, p, "py"), 7, 4, 15, 7);
            }
            around(goalX, goalY, 4, 8, 8, 16);
            int wrong = 0;
            for (int j = 0; j < 72; ++j) {
                for (int i = 0; i < 96; ++i) {
                    const int x = ox + i, y = 8 + j;
                    if (std::any_of(pictures.begin(), pictures.end(), [&](const Box& b) { return b.contains(x, y); })) continue;
                    if (s.at(x, y) != backdrop(camX + i, camY + j) && wrong++ < 3) {
                        ADD_FAILURE() << stateName << " view " << own + 1 << " pixel " << i << "," << j;
                    }
                }
            }
            // The outline, white.
            EXPECT_EQ(s.at(ox - 1, 40), 15);
            EXPECT_EQ(s.at(ox + 96, 40), 15);
        }
    };
    checkViews("start.json", start);

    // Player 1 in the top-left corner, facing left; player 2 in the bottom-right one, facing right.
    Screen corner = screen("corner.bin");
    checkViews("corner.json", corner);
    EXPECT_EQ(field("corner.json", 0, "px"), 0);
    EXPECT_EQ(field("corner.json", 1, "py"), 399);
    const int frame = static_cast<int>(jsonNumber(file("corner.json"), "rotorToggle")) + 1;
    for (int row = 0; row < 7; ++row) {
        for (int c = 0; c < 15; ++c) {
            // From (1, 4), over the outline; and from (304, 75), mirrored, past the window's bottom.
            EXPECT_EQ(corner.at(1 + c, 4 + row), heliPixel(0, frame, c)) << c << "," << row;
            EXPECT_EQ(corner.at(304 + c, 75 + row), heliPixel(1, frame, 14 - c)) << c << "," << row;
        }
    }
    EXPECT_EQ(corner.at(0, 4), 0);
    EXPECT_EQ(corner.at(80, 98), 12);
    EXPECT_EQ(corner.at(239, 197), 10);
    // The texts, and both bars full from row 8 to row 80.
    NullPlatform platform;
    Kit kit(platform);
    kit.printText(1, "Frags: 0", 128, 8, 12);
    kit.printText(1, "Score: 0", 128, 16, 12);
    kit.printText(1, "Frags: 0", 128, 32, 10);
    kit.printText(1, "Score: 0", 128, 40, 10);
    for (int y = 0; y < 48; ++y) {
        for (int x = 111; x < 209; ++x) ASSERT_EQ(corner.at(x, y), kit.getPixel(1, x, y)) << x << "," << y;
    }
    for (int y = 0; y < 96; ++y) {
        const int expected[2] = {y >= 8 && y <= 80 ? 12 : 0, y >= 8 && y <= 80 ? 10 : 0};
        EXPECT_EQ(corner.at(105, y), expected[0]) << y;
        EXPECT_EQ(corner.at(214, y), expected[1]) << y;
    }

    // Fifty-five frames later player 1's window straddles all four quarters.
    EXPECT_EQ(field("mid.json", 0, "px"), 288);
    EXPECT_EQ(field("mid.json", 0, "py"), 198);
    checkViews("mid.json", screen("mid.bin"));
}

}  // namespace
}  // namespace rvx::test
