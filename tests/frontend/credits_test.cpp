// The credits screen and the farewell: the red palette and its rotation, Enter, the text screen
// with its colours, and the end of the program.
#include <algorithm>
#include <cstdio>

#include "frontend/credits.h"
#include "front_end_run.h"
#include "platform/errors.h"
#include "platform/headless/headless_platform.h"

namespace rvx::test {
namespace {

constexpr const char* ToQuit =
    "press down\nwait 2\npress down\nwait 2\npress down\nwait 2\npress down\nwait 2\n";
constexpr const char* Thanks = "Thanks for playing brightfen production!";

// Entry a of the red ramp: up over 0-127, down again over 128-255.
int rampRed(int a) { return a < 128 ? a / 2 : 63 - (a - 128) / 2; }

// The red of entry k after n rotations of entries 1 to 255 (entry 0 stays black).
int rotatedRed(int k, int n) { return k == 0 ? 0 : rampRed(1 + (((k - 1 - n) % 255) + 255) % 255); }

// The colours of the thanks line's first four letters in a pass of each phase 0-3: red, light red,
// yellow, light red (4, 12, 14, 12) over and over, one letter further left in every pass. Letter i
// has the colour of letter (i - 1) mod 4 + 1.
constexpr int ThanksColours[4][4] = {{12, 14, 12, 4}, {14, 12, 4, 12}, {12, 4, 12, 14}, {4, 12, 14, 12}};
int thanksColour(int letter, int phase) { return ThanksColours[phase][(letter - 1) % 4]; }

using Credits = FrontEndRun;

TEST_F(Credits, TextsPulseInTheRotatingRedRampUntilEnter) {
    ProgramRun r = run(std::string(ToQuit) + "press enter\nuntil credits\ndump c0.bin\nwait 1\ndump c1.bin\n"
                       "wait 9\ndump c10.bin\npress esc\nwait 2\nstate still.json\npress enter\n"
                       "until farewell\nstate farewell.json\nend\n");
    ASSERT_EQ(r.exitCode, 0) << r.errorText;
    for (auto [name, turns] : {std::pair{"c0.bin", 0}, std::pair{"c1.bin", 1}, std::pair{"c10.bin", 10}}) {
        std::vector<std::uint8_t> pal = palette(name);
        ASSERT_EQ(pal.size(), 768u);
        for (int k = 0; k < 256; ++k) {
            ASSERT_EQ(pal[3 * k], rotatedRed(k, turns)) << name << " entry " << k;
            ASSERT_EQ(pal[3 * k + 1] | pal[3 * k + 2], 0) << name << " entry " << k;
        }
    }
    // The picture stands still while the palette turns.
    std::vector<std::uint8_t> shown = pixels("c0.bin");
    EXPECT_EQ(pixels("c10.bin"), shown);
    Picture want(0);
    want.text("Rotorvex 2", -32768, 0, 127).text("Development Team", -32768, 8, 127);
    want.text("Vurn - Programming,Graphics,Design...", -32768, 24, 127).text("Kestrix - Levels,Design...", -32768, 32, 127);
    want.text("Ombrel - Graphics", -32768, 40, 127).text("Tazzle - Levels", -32768, 48, 127);
    want.text("Brightfen Productions", -32768, 192, 255);
    want.kit().drawGradientLine(0, 0, 99, 319, 99, 1, 255);
    std::vector<std::uint8_t> reference = want.pixels();
    auto rows = [](const std::vector<std::uint8_t>& p, int from, int to) {
        return std::vector<std::uint8_t>(p.begin() + from * 320, p.begin() + to * 320);
    };
    EXPECT_EQ(rows(shown, 0, 24), rows(reference, 0, 24));
    EXPECT_EQ(rows(shown, 56, 184), rows(reference, 56, 184));
    EXPECT_EQ(rows(shown, 192, 200), rows(reference, 192, 200));
    EXPECT_EQ(rows(shown, 24, 56), rows(reference, 24, 56)) << "the team, one line of 8 rows each";
    EXPECT_EQ(shown[99 * 320], 1);
    EXPECT_EQ(shown[99 * 320 + 319], 255);
    // The team's four lines in colour 127, the line above the makers' name in 255.
    for (int row = 24; row < 56; row += 8) {
        std::vector<std::uint8_t> line = rows(shown, row, row + 8);
        EXPECT_GT(std::count(line.begin(), line.end(), 127), 0) << row;
        EXPECT_EQ(std::count(line.begin(), line.end(), 127) + std::count(line.begin(), line.end(), 0), 2560) << row;
    }
    std::vector<std::uint8_t> line = rows(shown, 184, 192);
    EXPECT_GT(std::count(line.begin(), line.end(), 255), 0);
    EXPECT_EQ(std::count(line.begin(), line.end(), 255) + std::count(line.begin(), line.end(), 0), 2560);

    EXPECT_EQ(sceneOf("still.json"), "credits");  // Escape does nothing here
    // The pass that saw Enter was the last: then the wipe and the text screen.
    EXPECT_EQ(stateOf("farewell.json", "pass"), stateOf("still.json", "pass") + 1);
}

TEST_F(Credits, EnterHeldThroughTheFirstWipeEndsTheCreditsAfterOneRotation) {
    ProgramRun r = run(std::string(ToQuit) + "down enter\nuntil credits\nstate credits.json\n"
                       "until farewell\nstate farewell.json\nwait 3\nup enter\nwait 3\nconsole f.txt\n"
                       "press enter\nwait 3\nstate never.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.errorText;
    EXPECT_EQ(stateOf("farewell.json", "pass"), stateOf("credits.json", "pass") + 1);
    // Enter went down while the kit still had the keyboard: the farewell did not see it.
    const std::string console = file("f.txt");
    EXPECT_EQ(console.substr(0, 3), " T ");
    EXPECT_EQ(console.substr(25 * 81, 4), "070c");  // not blinking
    EXPECT_FALSE(std::filesystem::exists(dir / "never.json"));  // the second Enter ended the program
}

TEST_F(Credits, FarewellLettersCycleThroughTheirColoursEveryPass) {
    runOk(std::string(ToQuit) + "press enter\nuntil credits\npress enter\nuntil farewell\nconsole f0.txt\n"
          "wait 1\nconsole f1.txt\npress esc\nwait 1\nconsole f2.txt\npress a\nwait 1\nconsole f3.txt\n"
          "wait 1\nconsole f4.txt\nend\n");
    auto lines = [](const std::string& console) {
        std::vector<std::string> out;
        for (std::size_t at = 0; at < console.size();) {
            std::size_t end = console.find('\n', at);
            out.push_back(console.substr(at, end - at));
            at = end + 1;
        }
        return out;
    };
    const std::string web = "Visit www.brightfen.example to get cool stuff!";
    std::vector<std::string> first = lines(file("f0.txt"));
    ASSERT_EQ(first.size(), 50u);
    EXPECT_EQ(first[0], std::string(80, ' '));  // the web line comes first, before the loop
    EXPECT_EQ(first[2], web + std::string(80 - web.size(), ' '));
    std::string webColours;
    for (std::size_t column = 0; column < 80; ++column) webColours += column < web.size() ? "0a" : "07";
    EXPECT_EQ(first[27], webColours);
    // Other keys are read and forgotten: every pass moves the pattern one letter on.
    for (int pass = 1; pass <= 4; ++pass) {
        std::vector<std::string> l = lines(file("f" + std::to_string(pass) + ".txt"));
        std::string text(80, ' '), attributes;
        for (int column = 1; column <= 80; ++column) {
            const bool letter = column % 2 == 0;
            if (letter) text[column - 1] = Thanks[column / 2 - 1];
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", letter ? thanksColour(column / 2, pass % 4) : 7);
            attributes += hex;
        }
        EXPECT_EQ(l[0], text) << pass;
        EXPECT_EQ(l[25], attributes) << pass;
        EXPECT_EQ(l[2], first[2]) << pass;
    }
}

// The final text screen is only seen once the program has ended, so this runs in-process.
TEST(CreditsAndExit, FarewellEndsBlinkingWithTheLastLineAndExitCodeZero) {
    ScriptParse parse = parseScript("until credits\npress enter\nuntil farewell\npress a\npress b\nwait 1\n"
                                    "press enter\nwait 50\n");
    ASSERT_TRUE(parse.ok()) << parse.error;
    HeadlessOptions options;
    options.script = parse.commands;
    HeadlessPlatform platform(options);
    Kit kit(platform);
    kit.installKeyboard();
    try {
        runCreditsAndExit(kit);
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 0);
    }
    // One credits pass; then 'a', 'b' and Enter, one key a pass.
    EXPECT_EQ(platform.passIndex(), 3);
    ASSERT_TRUE(kit.inTextMode());
    const TextScreen& screen = kit.console().screen();
    const std::string web = "Visit www.brightfen.example to get cool stuff!";
    const std::string last = "Ja Korvis-set\x84 l\x84htee nyt paskalle!";
    for (int row = 0; row < TextRows; ++row) {
        for (int column = 0; column < TextColumns; ++column) {
            const TextCell& cell = screen.at(row, column);
            int character = ' ', attribute = 7;
            if (row == 0 && column % 2 == 1) {
                character = Thanks[column / 2];
                attribute = 0x80 | thanksColour(column / 2 + 1, 3);
            } else if (row == 2 && column < static_cast<int>(web.size())) {
                character = web[column];
                attribute = 10;
            } else if (row == 4 && column < static_cast<int>(last.size())) {
                character = static_cast<unsigned char>(last[column]);
            }
            ASSERT_EQ(cell.character, character) << row << ", " << column;
            ASSERT_EQ(cell.attribute, attribute) << row << ", " << column;
        }
    }
    EXPECT_EQ(screen.at(4, 13).character, 132);
}

}  // namespace
}  // namespace rvx::test
