#include "frontend/credits.h"

#include <string_view>

#include "view/screen_wipe.h"

namespace rvx {
namespace {

constexpr int CentreText = -32768;
constexpr int EnterCharacter = 13;

struct CreditLine {
    int row;
    const char* text;
    int colour;
};

// The lines in colour 255 start black and come up only as the palette turns.
constexpr CreditLine creditLines[] = {
    {0, "Rotorvex 2", 127},
    {8, "Development Team", 127},
    {24, "Vurn - Programming,Graphics,Design...", 127},
    {32, "Kestrix - Levels,Design...", 127},
    {40, "Ombrel - Graphics", 127},
    {48, "Tazzle - Levels", 127},
    {184, "Greetings to every arena pilot", 255},
    {192, "Brightfen Productions", 255},
};

constexpr std::string_view ThanksLine = "Thanks for playing brightfen production!";
constexpr std::string_view WebLine = "Visit www.brightfen.example to get cool stuff!";
// Code page 437: byte 132 is the a with two dots.
constexpr std::string_view LastLine = "Ja Korvis-set\x84 l\x84htee nyt paskalle!";

// A red ramp up over entries 0-127 and down again over 128-255.
void setRedRamp(Kit& kit) {
    for (int a = 0; a <= 127; ++a) kit.setColour(a, a / 2, 0, 0);
    for (int a = 0; a <= 127; ++a) kit.setColour(a + 128, 63 - a / 2, 0, 0);
}

void runCreditsScreen(Kit& kit) {
    screenWipe(kit);
    setRedRamp(kit);
    for (const CreditLine& line : creditLines) kit.printText(0, line.text, CentreText, line.row, line.colour);
    kit.drawGradientLine(0, 0, 99, 319, 99, 1, 255);
    // The red wave runs along the line one palette place per retrace; at least one step is shown.
    do {
        kit.beginPass(Scene::credits);
        kit.waitRetrace(1);
        kit.rotatePalette(1, 255, 0);
    } while (!kit.keyDown(scancode::enter));
    screenWipe(kit);
}

// Red, light red, yellow, light red, by (letter number + phase) mod 4.
int thanksColour(int letter, int phase) {
    static constexpr int colours[] = {4, 12, 14, 12};
    return colours[(letter + phase) % 4];
}

[[noreturn]] void runFarewell(Kit& kit) {
    TextConsole& console = kit.console();
    console.clear();
    console.setColour(10);
    console.locate(3, 0);
    console.write(WebLine);
    console.newLine();
    int blink = 0, phase = 0;
    for (;;) {
        kit.beginPass(Scene::farewell);
        // One key per pass; anything but Enter is read and forgotten.
        if (kit.consoleKey() == EnterCharacter) blink = 16;
        phase = (phase + 1) % 4;
        for (int i = 1; i <= static_cast<int>(ThanksLine.size()); ++i) {
            console.setColour(blink + thanksColour(i, phase));
            console.locate(1, 2 * i);
            console.write(ThanksLine.substr(static_cast<std::size_t>(i - 1), 1));
            console.newLine();
        }
        if (blink == 16) break;
        // Paced to the display: the text screen cannot show more than that anyway.
        kit.waitRetrace(1);
    }
    console.setColour(7);
    console.locate(5, 0);
    console.write(LastLine);
    console.newLine();
    kit.endProgram(0);
}

}  // namespace

void runCreditsAndExit(Kit& kit) {
    runCreditsScreen(kit);
    kit.kitClose();
    runFarewell(kit);
}

}  // namespace rvx
