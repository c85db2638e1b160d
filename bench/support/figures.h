// Benchmark figures beside their baselines: a benchmark program's main runs its benchmarks, then
// states each figure as a ratio to the baseline measured in the same run, against its budget.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace rvx::bench {

// What a figure is read from: a benchmark's CPU time per iteration (in seconds), or, when counter
// is named, that counter of the benchmark (already in the figure's unit).
struct Measure {
    Measure(std::string benchmarkName, std::string counterName = {})
        : benchmark(std::move(benchmarkName)), counter(std::move(counterName)) {}
    std::string benchmark;  // the name as the benchmark library prints it, without aggregates
    std::string counter;
};

struct Figure {
    Figure(std::string title_, Measure subject_, std::string baselineTitle_, Measure baseline_, double ratioBudget_ = 0,
           double valueBudget_ = 0, std::string unit_ = {})
        : title(std::move(title_)), subject(std::move(subject_)), baselineTitle(std::move(baselineTitle_)),
          baseline(std::move(baseline_)), ratioBudget(ratioBudget_), valueBudget(valueBudget_), unit(std::move(unit_)) {}

    std::string title;
    Measure subject;
    std::string baselineTitle;
    Measure baseline;
    // The subject over the baseline may be at most this much; 0 for no such budget.
    double ratioBudget = 0;
    // The subject's own value must stay under this (seconds for times, else the counter's unit);
    // 0 for no such budget.
    double valueBudget = 0;
    std::string unit;  // of a counter: "%", "MB"; empty for times
};

// Runs the benchmarks selected on the command line (the benchmark library's flags), prints each
// figure's median and minimum over the repetitions, its ratio to its baseline (of the minimums,
// and of the medians) and whether it keeps its budgets: a ratio budget judged on the minimums, a
// value budget on the median. Appends the same as rows of a Markdown table to the file named by
// the environment variable RVX_BENCH_REPORT when it is set. Returns the process exit code; a
// missed budget is reported, not an error.
int runWithFigures(int argc, char** argv, const std::vector<Figure>& figures);

}  // namespace rvx::bench
