/*
 * Shared helpers for the window runs: output, number formatting, file reading and finding tools.
 * readProgramFacts runs the program once with --help and searches the usage text for option names,
 * so that a run can leave out a flag the program does not offer.
 */
#include "window/runs.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>

#include "support/child_run.h"
#include "support/scene_passes.h"

namespace rvx::window {
namespace {

namespace fs = std::filesystem;

std::mutex outputLock;

}  // namespace

const char* nameOf(Renderer renderer) { return renderer == Renderer::software ? "software" : "gpu"; }

void say(const std::string& line) {
    // Held for the whole line, so lines said from several threads do not mix.
    std::lock_guard<std::mutex> hold(outputLock);
    std::cout << line << std::endl;
}

std::string fixed(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // A file that cannot be opened gives an empty string, not an error; passOfCapture, for one,
    // turns that into -1.
    text << in.rdbuf();
    return text.str();
}

ProgramFacts readProgramFacts() {
    ProgramFacts facts;
    if (bench::bundledDataDir().empty()) {
        facts.missing = "the bundled data set is not built";
        return facts;
    }
    const std::string dir = bench::scratchDir("window-help");
    bench::ChildRun child({bench::programPath(), "--help"}, dir);
    // The child is waited for only if it started.
    if (!child.started() || child.wait().exitCode != 0) {
        facts.missing = "rotorvex --help failed (see " + dir + "/stderr.txt)";
        return facts;
    }
    const std::string usage = readText(dir + "/stdout.txt");
    facts.renderer = usage.find("--renderer") != std::string::npos;
    facts.latencyLog = usage.find("--latency-log") != std::string::npos;
    return facts;
}

std::string toolOnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty entry in PATH stands for the current folder.
        const fs::path candidate = fs::path(folder.empty() ? "." : folder) / tool;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

}  // namespace rvx::window
