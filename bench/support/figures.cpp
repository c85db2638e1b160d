/*
 * Runs the registered benchmarks, then sets chosen results beside their baselines and judges them
 * against budgets. The reporter stores the CPU time and counters of each repetition under the
 * benchmark's function name while the console output goes on as usual. After the last run,
 * spreadOf reduces the samples of a subject and of its baseline to median and minimum, and rowOf
 * turns the pair into text and a verdict. A missing result travels through as NaN with a reason,
 * so it ends as "unknown" rather than as a budget kept or missed.
 */
#include "support/figures.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

namespace rvx::bench {
namespace {

// Every repetition of every benchmark, as the console shows it and as the figures need it.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // The library also reports aggregates such as mean and standard deviation over the
            // repetitions; counted as samples they would distort the median and minimum.
            if (run.run_type != Run::RT_Iteration) continue;
            // The function name leaves out suffixes such as "/repeats:3", so figures can use the
            // bare name. The entry is made before the error check, which lets a failed benchmark
            // be told from one that was not run.
            Results& results = byName_[run.run_name.function_name];
            if (run.error_occurred) {
                results.error = run.error_message;
                continue;
            }
            Sample sample;
            // The adjusted time is per iteration in the benchmark's own unit, and the multiplier
            // is the number of those units in a second: 250 ms / 1000 = 0.25 s. Benchmarks with
            // different units thus compare directly.
            sample.cpuSeconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [name, counter] : run.counters) sample.counters[name] = counter.value;
            results.samples.push_back(sample);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    struct Sample {
        double cpuSeconds = 0;
        std::map<std::string, double> counters;
    };
    struct Results {
        std::vector<Sample> samples;
        std::string error;
    };
    // The pointer leads into the map and holds as long as the reporter does; null means that the
    // benchmark did not run.
    const Results* find(const std::string& name) const {
        auto it = byName_.find(name);
        return it == byName_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Results> byName_;
};

struct Spread {
    // NaN carries through the divisions in rowOf, so a ratio with a missing side is NaN as well.
    double median = NAN, minimum = NAN;
    int count = 0;
    std::string missing;  // why there is no value
};

Spread spreadOf(const CollectingReporter& reporter, const Measure& measure) {
    Spread spread;
    const CollectingReporter::Results* results = reporter.find(measure.benchmark);
    if (!results) {
        spread.missing = "not run";
        return spread;
    }
    std::vector<double> values;
    for (const auto& sample : results->samples) {
        // A measure without a counter name means the CPU time.
        if (measure.counter.empty()) {
            values.push_back(sample.cpuSeconds);
        } else if (auto it = sample.counters.find(measure.counter); it != sample.counters.end()) {
            values.push_back(it->second);
        }
    }
    // An error is given as the reason only when no repetition produced a value; otherwise the good
    // repetitions are used.
    if (values.empty()) {
        spread.missing = results->error.empty() ? "no value" : results->error;
        return spread;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // Of 2, 3 and 10 the median is 3; of 2, 3, 5 and 10 it is (3 + 5) / 2 = 4.
    spread.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    spread.minimum = values.front();
    spread.count = static_cast<int>(n);
    return spread;
}

std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A time in the unit that shows it best, or a counter in its own unit.
std::string valueText(double value, const std::string& unit) {
    if (std::isnan(value)) return "-";
    // Values with a unit are printed as they are, with two decimals below 10 and one from there
    // on. Without a unit the value is taken as seconds and scaled: 0.0153 becomes "15.3 ms".
    if (!unit.empty()) return formatted(value < 10 ? "%.2f " : "%.1f ", value) + unit;
    if (value >= 1e-1) return formatted("%.3g s", value);
    if (value >= 1e-4) return formatted("%.3g ms", value * 1e3);
    if (value >= 1e-7) return formatted("%.3g us", value * 1e6);
    return formatted("%.3g ns", value * 1e9);
}

std::string ratioText(double ratio) { return std::isnan(ratio) ? "-" : formatted("%.2f", ratio); }

struct Row {
    std::string figure, value, baseline, ratio, budget, verdict;
};

// Both sides are formatted with the figure's one unit, so subject and baseline must be measured in
// the same one.
Row rowOf(const Figure& figure, const CollectingReporter& reporter) {
    const Spread subject = spreadOf(reporter, figure.subject);
    const Spread base = spreadOf(reporter, figure.baseline);
    Row row;
    row.figure = figure.title;
    if (!subject.missing.empty()) {
        row.value = "not measured: " + subject.missing;
    } else {
        row.value = valueText(subject.median, figure.unit) + " (min " + valueText(subject.minimum, figure.unit) +
                    ", " + std::to_string(subject.count) + " runs)";
    }
    row.baseline = figure.baselineTitle + ": " +
                   (base.missing.empty() ? valueText(base.median, figure.unit) + " (min " + valueText(base.minimum, figure.unit) + ")"
                                         : "not measured: " + base.missing);
    const double ratio = subject.median / base.median;
    const double ratioOfMinimums = subject.minimum / base.minimum;
    // The ratio of the minimums comes first because it is the one the budget is held against; the
    // medians' is only shown.
    row.ratio = ratioText(ratioOfMinimums) + " (medians " + ratioText(ratio) + ")";

    std::vector<std::string> budgets;
    // `known` is tracked apart from `kept` because any comparison with NaN is false and would turn
    // a missing measurement into a missed budget.
    bool kept = true, known = true;
    // A budget of zero means that there is none. Minimums of 0.8 ms and 1.0 ms give 0.8, which
    // keeps a ratio budget of 1.
    if (figure.ratioBudget > 0) {
        budgets.push_back("ratio <= " + formatted("%g", figure.ratioBudget));
        if (std::isnan(ratioOfMinimums)) known = false;
        else kept = kept && ratioOfMinimums <= figure.ratioBudget;
    }
    // This bound is strict, unlike the ratio's: a median equal to the budget misses it.
    if (figure.valueBudget > 0) {
        budgets.push_back("< " + valueText(figure.valueBudget, figure.unit));
        if (std::isnan(subject.median)) known = false;
        else kept = kept && subject.median < figure.valueBudget;
    }
    for (std::size_t i = 0; i < budgets.size(); ++i) row.budget += (i ? ", " : "") + budgets[i];
    if (budgets.empty()) {
        row.budget = "-";
        row.verdict = "-";
    } else {
        // With two budgets both must hold, and one that cannot be judged makes the whole verdict
        // "unknown".
        row.verdict = !known ? "unknown" : kept ? "kept" : "MISSED";
    }
    return row;
}

}  // namespace

// Returns 1 only for arguments that nobody recognises. A missed budget shows in the output and not
// in the exit code.
int runWithFigures(int argc, char** argv, const std::vector<Figure>& figures) {
    // Resolved now: some benchmarks work in other folders.
    std::string reportPath;
    if (const char* path = std::getenv("RVX_BENCH_REPORT"); path && *path) {
        reportPath = std::filesystem::absolute(path).string();
    }
    // Takes the library's own flags out of argv, so what remains after it is unrecognised.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The defaults add colour to the tabular layout, which is wanted on a terminal but would put
    // escape codes into a redirected file.
    CollectingReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                      : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // On a machine shared with other work the times of one benchmark spread widely from run to
    // run. A ratio budget is judged on the minimums, what the code and its baseline cost when
    // nothing else is in the way, as on the small machine the game is made for; a budget on a
    // value (a start-up time, a share of a core, megabytes) on the median, the typical run.
    std::vector<Row> rows;
    // Done after all the runs, since a baseline may be registered before or after its subject.
    for (const Figure& figure : figures) rows.push_back(rowOf(figure, reporter));
    std::cout << "\nFigures (median and minimum of the runs; ratios of the minimums to the baseline's, measured "
                 "alongside):\n";
    for (const Row& row : rows) {
        std::cout << "  " << row.figure << ": " << row.value << "\n    against " << row.baseline << ": ratio "
                  << row.ratio << "; budget " << row.budget << ": " << row.verdict << "\n";
    }
    if (!reportPath.empty()) {
        // Appends, so several benchmark programs can add their rows to one table; no heading row
        // is written here.
        std::ofstream report(reportPath, std::ios::app);
        for (const Row& row : rows) {
            report << "| " << row.figure << " | " << row.value << " | " << row.baseline << " | " << row.ratio << " | "
                   << row.budget << " | " << row.verdict << " |\n";
        }
        // The stream also tests false when the file could not be opened. The figures are already
        // on the console, so this only warns.
        if (!report) std::cerr << "cannot append to the report " << reportPath << "\n";
    }
    return 0;
}

}  // namespace rvx::bench
