// A latency run: --key-test in a window, the key `a` pressed and released from outside through
// XTest at random phases, the window's pixels read back until they change; beside it the
// program's own --latency-log of the same presses.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "window/runs.h"
#include "window/x_window.h"

namespace rvx::window {

struct LatencyJob {
    Renderer renderer = Renderer::software;
    Screen screen;
};

struct LatencyResult {
    std::string error;
    std::vector<double> pressMs, releaseMs;  // key event sent to the window's first change
    int unseen = 0;                          // changes not seen within a second
    double lookMicroseconds = NAN;           // between two reads of the pixels, on average
    std::string area;
    WindowPlace window;
    std::string logError;  // why the program's own log has no figure
    std::string logRenderer;  // what the log's first line says the window draws with
    std::vector<double> logDownMs, logUpMs;
};

// The mean and the largest of a sample; NAN when it is empty.
double mean(const std::vector<double>& values);
double largest(const std::vector<double>& values);

LatencyResult runLatency(const LatencyJob& job, const Settings& settings, const ProgramFacts& facts, const std::string& xvfb);

// The lines of the run's figures and its log's on the standard output.
void describeLatency(const LatencyJob& job, const LatencyResult& r);

}  // namespace rvx::window
