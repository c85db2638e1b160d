// What the window's benchmark runs: its settings, the two paths a window draws with, the screens
// and places of the paced runs, the program under measurement and which of the window's options
// it has already; beside them the few helpers every run shares.
#pragma once

#include <string>

namespace rvx::window {

// ---------------------------------------------------------------------------------------------
// What is run, and how often.

struct Settings {
    double seconds = 10;
    int runs = 3;
    int parallel = 1;
    int gpuRuns = 1;
    int presses = 40;
    std::string only;  // runs whose names hold this text; all when empty
};

enum class Renderer { software, gpu };
const char* nameOf(Renderer renderer);

struct Screen {
    std::string name;
    bool fullscreen = false;
    std::string xvfbScreen;  // the virtual display's one screen
    int width = 0, height = 0;
};
inline const Screen Windowed{"960x720", false, "1280x1024x24", 960, 720};
inline const Screen Fullscreen{"1280x960", true, "1280x960x24", 1280, 960};
inline const Screen Screens[] = {Windowed, Fullscreen};

struct Place {
    std::string script;  // in bench/scripts: it writes window.json where the measured window begins
    std::string name;
};
inline const Place Places[] = {{"menu_at_70hz.txt", "main menu"}, {"match_at_70hz.txt", "match"}};

// A line on the standard output, whole beside the lines of runs on other threads.
void say(const std::string& line);
// A value with `digits` decimals.
std::string fixed(double value, int digits);
// A file's whole text; empty when it cannot be read.
std::string readText(const std::string& path);

// ---------------------------------------------------------------------------------------------
// The program under measurement: which of the window's options it has already.

struct ProgramFacts {
    std::string missing;  // why nothing can be run at all
    bool renderer = false;
    bool latencyLog = false;
};

ProgramFacts readProgramFacts();

// Where a tool is on the PATH; empty when it is on none of its folders.
std::string toolOnPath(const std::string& tool);

}  // namespace rvx::window
