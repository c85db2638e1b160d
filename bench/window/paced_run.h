// A paced run: the program in the main menu or a match for the measured window, headless with
// real-time pacing (the baseline) or in a window: its pace from two state captures, its CPU and
// memory over the same window, and from its --latency-log the frames the window showed.
#pragma once

#include <cmath>
#include <string>

#include "window/runs.h"
#include "window/x_window.h"

namespace rvx::window {

struct PacedJob {
    bool headless = false;
    Renderer renderer = Renderer::software;
    Screen screen;
    Place place;
    int run = 0;

    std::string key() const {
        return (headless ? std::string("headless") : std::string(nameOf(renderer)) + " " + screen.name) + " " + place.name;
    }
};

struct PacedResult {
    std::string error;
    // From the two captures' modification times: the kernel's tick (4 ms here) at most off at
    // each end. When this program was told of them (inotify) beside it: as exact, unless this
    // program's thread itself waited for a CPU on a busy machine.
    double passesPerSecond = NAN;
    double passesPerSecondWoken = NAN;
    double cpuPercent = NAN, cpuPercentTicks = NAN, serverCpuPercent = NAN;
    double cpuWaitMs = NAN;  // the longest any of its threads waited for a CPU in the window, in all
    double peakMB = NAN, residentMB = NAN;
    WindowPlace window;
    // From the program's --latency-log: the frames the window showed of the measured passes.
    double shownPerSecond = NAN;
    double longestGapMs = NAN;     // between two frames shown
    long unshownPasses = -1;       // passes whose frames never reached the window
    double unshownFraction = NAN;  // of the measured passes
};

// The passes of the measured window.
long measuredPasses(const Settings& settings);

PacedResult runPaced(const PacedJob& job, const Settings& settings, const ProgramFacts& facts, const std::string& xvfb);

// A line of the run's figures on the standard output.
void describePaced(const PacedJob& job, const PacedResult& r);

}  // namespace rvx::window
