// The program's command line.
#pragma once

#include <string>
#include <vector>

namespace rvx {

struct CommandLine {
    bool headless = false;
    bool realtime = false;
    bool keyTest = false;
    bool fullscreen = false;
    bool help = false;
    bool version = false;
    std::string dataDir;  // empty: the bundled data beside the program
    std::string scriptPath;
    std::string recordPath;
    long maxPasses = 1000000;
    std::string error;  // not empty when the command line is wrong
};

CommandLine parseCommandLine(const std::vector<std::string>& args);
const char* usageText();

}  // namespace rvx
