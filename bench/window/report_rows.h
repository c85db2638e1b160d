// The window's figures as the bench report's rows: the median, smallest and largest of a
// figure's runs beside its baseline, their ratio, and the software path's budgets.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "window/latency_run.h"
#include "window/paced_run.h"
#include "window/runs.h"

namespace rvx::window {

struct Row {
    std::string figure, value, baseline, ratio = "-", budget = "-", verdict = "-";
};

// Why a figure of a path has no runs at all.
struct Absence {
    std::string window;    // nothing in a window could run
    std::string software;  // the software path could not be asked for
    std::string latencyLog;  // the frames shown cannot be read
    std::string of(Renderer renderer) const {
        if (!window.empty()) return window;
        if (renderer == Renderer::software && !software.empty()) return software;
        return "not run";
    }
};

using PacedRuns = std::vector<std::pair<PacedJob, PacedResult>>;

// The paced figures of every path, screen and place, and the budgets of the software path: the
// pace in its band in every run, CPU and memory on the median.
std::vector<Row> pacedRows(const PacedRuns& paced, const Absence& absence, const std::string& headlessNotRun);

// The mean and the largest delay of each path and screen, the program's own log beside them.
std::vector<Row> latencyRows(const std::vector<LatencyJob>& jobs, const std::vector<LatencyResult>& results,
                             const Absence& absence);

}  // namespace rvx::window
