/*
 * Turns finished runs into the text rows of the report. Both builders walk the paths and screens
 * in a fixed order and make a row whether or not a run exists, so a gap appears as "not measured"
 * with its reason. pacedRows collects the runs of one job key into Values and lets a table of
 * figures choose the field, the unit and the budget; latencyRows picks one result for each path
 * and screen. Budgets and verdicts are filled in for the software path alone, and a window of the
 * wrong size makes the verdict unknown.
 */
#include "window/report_rows.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace rvx::window {
namespace {

// The budgets of the software path.
constexpr double PaceBudget = 70.0, PaceTolerance = 0.5;
double cpuBudgetOf(const Screen& screen) { return screen.fullscreen ? 25.0 : 15.0; }
constexpr double MemoryBudgetMB = 40;
constexpr double LatencyMeanBudgetMs = 20, LatencyMaxBudgetMs = 30;

// A figure's values over its runs: their median, smallest and largest, or why there are none.
struct Values {
    std::vector<double> values;
    std::string missing;  // why there are none

    void add(double value) {
        // NAN marks a figure that was not taken. Keeping it out also protects the sort and the
        // minimum and maximum, which need values that can be ordered.
        if (!std::isnan(value)) values.push_back(value);
    }
    bool empty() const { return values.empty(); }
    double median() const {
        // Sorts a copy, so `values` keeps the order of the runs. 3, 1, 4, 2 gives (2 + 3) / 2 =
        // 2.5; with an odd count the middle value is taken.
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n == 0 ? NAN : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double minimum() const { return values.empty() ? NAN : *std::min_element(values.begin(), values.end()); }
    double maximum() const { return values.empty() ? NAN : *std::max_element(values.begin(), values.end()); }
};

// A value in its unit: `digits` decimals, or where that is -1, two under 10 and one above.
std::string unitText(double value, const std::string& unit, int digits = -1) {
    // A unit that starts with a percent sign joins the number, others follow a blank. By default
    // 9.5 becomes "9.50 MB" and 12.34 becomes "12.3 MB".
    return fixed(value, digits >= 0 ? digits : value < 10 ? 2 : 1) + (unit.empty() || unit[0] == '%' ? "" : " ") + unit;
}

// "median unit (min a, max b, n runs)".
std::string spreadText(const Values& v, const std::string& unit, int digits = -1) {
    if (v.empty()) return "not measured: " + (v.missing.empty() ? std::string("no value") : v.missing);
    if (v.values.size() == 1) return unitText(v.median(), unit, digits) + " (1 run)";
    // Cuts "% of a core" to "%" for the minimum and maximum. A unit without a blank stays whole,
    // because substr accepts the npos that find returns.
    const std::string shortUnit = unit.substr(0, unit.find(' '));
    return unitText(v.median(), unit, digits) + " (min " + unitText(v.minimum(), shortUnit, digits) + ", max " +
           unitText(v.maximum(), shortUnit, digits) + ", " + std::to_string(v.values.size()) + " runs)";
}

std::string baselineText(const std::string& title, const Values& v, const std::string& unit) {
    if (v.empty()) return title + ": not measured: " + (v.missing.empty() ? std::string("no value") : v.missing);
    // Rates get two decimals here, as the default rule would leave only one for values of 10 and
    // above.
    const int digits = unit == "/s" ? 2 : -1;
    return title + ": " + unitText(v.median(), unit, digits) + " (min " + unitText(v.minimum(), unit, digits) + ")";
}

// The ratio of the minimums, the medians' beside it.
std::string ratioText(const Values& subject, const Values& baseline) {
    if (subject.empty() || baseline.empty()) return "-";
    // Runs of 12 and 10 against a baseline of 5 and 4 give 10 / 4 = 2.50, and for the medians 11 /
    // 4.5 = 2.44.
    return fixed(subject.minimum() / baseline.minimum(), 2) + " (medians " +
           fixed(subject.median() / baseline.median(), 2) + ")";
}

// `known` is looked at first, so `kept` has no effect when there was nothing to judge.
std::string verdictOf(bool known, bool kept) { return !known ? "unknown" : kept ? "kept" : "MISSED"; }

// What a figure must say when its window was not the size it is named for (a fullscreen that did
// not take): its budget cannot be judged on it.
std::string wrongSizeNote(const WindowPlace& window, const Screen& screen) {
    // Width 0 means the place is not known and gives no note. Callers also use the note as a test:
    // when it is not empty, the verdict becomes unknown.
    if (window.width == 0 || (window.width == screen.width && window.height == screen.height)) return {};
    return " - but the window was " + std::to_string(window.width) + "x" + std::to_string(window.height) + ", not " +
           screen.name;
}

// A window that hangs off the edge of the screen, said beside the figure (its budget stands).
std::string offScreenNote(const WindowPlace& window) {
    return window.width == 0 || window.onScreen() ? std::string() : " - the window hung off the screen: " + window.text();
}

// The values of one figure over the runs of one key.
Values valuesOf(const PacedRuns& paced, const std::string& key, double PacedResult::*field, const std::string& notRun) {
    // The member pointer lets one function read any of the double fields. Failed runs add no
    // value, and the first one's error is kept as the reason, which is printed only if no run gave
    // a value.
    Values v;
    for (const auto& [job, result] : paced) {
        if (job.key() != key) continue;
        if (result.error.empty()) {
            v.add(result.*field);
        } else if (v.missing.empty()) {
            v.missing = result.error;
        }
    }
    // Also reached when runs succeeded but their figure was NAN, so the caller's reason then
    // stands for both cases.
    if (v.empty() && v.missing.empty()) v.missing = notRun;
    return v;
}

// One paced figure: where it is read from, its budget and whether a path's runs kept it.
struct PacedFigure {
    // One entry of the table in pacedRows. `field` also serves as the figure's identity there,
    // where it is compared with known members to choose decimals, baseline and additions. With an
    // empty `budget`, `kept` is not called.
    std::string title, unit, baselineUnit;
    double PacedResult::*field;
    std::function<std::string(const Screen&)> budget;  // none when empty
    std::function<bool(const Values&, const Screen&)> kept;
};

}  // namespace

std::vector<Row> pacedRows(const PacedRuns& paced, const Absence& absence, const std::string& headlessNotRun) {
    const std::vector<PacedFigure> figures{
        {"passes a second in the window", "/s", "/s", &PacedResult::passesPerSecond,
         [](const Screen&) { return fixed(PaceBudget, 1) + " +- " + fixed(PaceTolerance, 1) + " /s, every run"; },
         [](const Values& v, const Screen&) {
             // If the smallest and the largest run are both in the band, so are those between.
             // Runs from 69.6 to 70.4 keep it; a single run at 69.4 misses it.
             return std::abs(v.minimum() - PaceBudget) <= PaceTolerance && std::abs(v.maximum() - PaceBudget) <= PaceTolerance;
         }},
        {"CPU in the window", "% of a core", "%", &PacedResult::cpuPercent,
         [](const Screen& screen) { return "<= " + fixed(cpuBudgetOf(screen), 0) + "% of a core"; },
         [](const Values& v, const Screen& screen) { return v.median() <= cpuBudgetOf(screen); }},
        {"peak memory (VmHWM) in the window", "MB", "MB", &PacedResult::peakMB,
         [](const Screen&) { return "<= " + fixed(MemoryBudgetMB, 0) + " MB"; },
         [](const Values& v, const Screen&) { return v.median() <= MemoryBudgetMB; }},
        // What reached the screen of those passes, from the program's own log; no budget.
        {"frames the window showed a second", "/s", "/s", &PacedResult::shownPerSecond, {}, {}},
    };
    std::vector<Row> rows;
    for (const Renderer renderer : {Renderer::software, Renderer::gpu}) {
        for (const Screen& screen : Screens) {
            for (const Place& place : Places) {
                // Must be spelled exactly as PacedJob::key() spells it, or no run matches and the
                // rows say they were not measured.
                const std::string key = std::string(nameOf(renderer)) + " " + screen.name + " " + place.name;
                // The headless key has no renderer or screen, so the same headless runs serve as
                // baseline for every path and screen of a place.
                const std::string headlessKey = "headless " + place.name;
                std::string wrongSize, offScreen;
                for (const auto& [job, result] : paced) {
                    // Only runs without an error have a window to judge. The first note found is
                    // kept, so one run of the wrong size marks all the figures of this key.
                    if (job.key() != key || !result.error.empty()) continue;
                    if (wrongSize.empty()) wrongSize = wrongSizeNote(result.window, screen);
                    if (offScreen.empty()) offScreen = offScreenNote(result.window);
                }
                for (const PacedFigure& figure : figures) {
                    const bool shown = figure.field == &PacedResult::shownPerSecond;
                    Values subject = valuesOf(paced, key, figure.field, absence.of(renderer));
                    // "not run" is the text Absence::of falls back on, and the two must stay
                    // equal. Only this general reason gives way to the one about the log; a run's
                    // own error or a missing window is kept.
                    if (shown && subject.empty() && !absence.latencyLog.empty() && subject.missing == "not run") {
                        subject.missing = absence.latencyLog;
                    }
                    // The frames shown beside the passes of the same runs, the rest beside the
                    // headless run.
                    const Values baseline = shown ? valuesOf(paced, key, &PacedResult::passesPerSecond, absence.of(renderer))
                                                  : valuesOf(paced, headlessKey, figure.field, headlessNotRun);
                    Row row{figure.title + ", " + nameOf(renderer) + " path, " + place.name + ", " + screen.name,
                            spreadText(subject, figure.unit, shown || figure.field == &PacedResult::passesPerSecond ? 2 : -1),
                            baselineText(shown ? "passes a second of the same runs" : "headless --realtime, the same script",
                                         baseline, figure.baselineUnit)};
                    if (figure.field == &PacedResult::peakMB) {
                        // Resident memory is added for information: the budget and the ratio use
                        // the peak alone.
                        const Values resident = valuesOf(paced, key, &PacedResult::residentMB, absence.of(renderer));
                        if (!resident.empty()) row.value += "; VmRSS " + unitText(resident.median(), "MB");
                    }
                    if (shown && !subject.empty()) {
                        // readShownFrames sets these two together with shownPerSecond, so a value
                        // there means they have values too. Each maximum is taken on its own, and
                        // the two may come from different runs.
                        const Values gap = valuesOf(paced, key, &PacedResult::longestGapMs, "");
                        const Values unshown = valuesOf(paced, key, &PacedResult::unshownFraction, "");
                        row.value += "; " + fixed(100 * unshown.maximum(), 1) + "% of the passes never shown, " +
                                     "longest gap between two frames " + fixed(gap.maximum(), 1) + " ms (the worst run)";
                    }
                    row.value += wrongSize + offScreen;
                    // In the frames row this compares frames shown with passes made: 63 against 70
                    // gives 0.90.
                    row.ratio = ratioText(subject, baseline);
                    if (renderer == Renderer::software && figure.budget) {
                        row.budget = figure.budget(screen);
                        // `kept` runs even on an empty subject; its median and extremes are then
                        // NAN, each comparison is false, and verdictOf ignores the answer.
                        row.verdict = verdictOf(!subject.empty() && wrongSize.empty(), figure.kept(subject, screen));
                    }
                    rows.push_back(row);
                }
            }
        }
    }
    return rows;
}

// results[i] must belong to jobs[i], so `results` has to be at least as long as `jobs`.
std::vector<Row> latencyRows(const std::vector<LatencyJob>& jobs, const std::vector<LatencyResult>& results,
                             const Absence& absence) {
    std::vector<Row> rows;
    for (const Renderer renderer : {Renderer::software, Renderer::gpu}) {
        for (const Screen& screen : Screens) {
            const LatencyResult* r = nullptr;
            for (std::size_t i = 0; i < jobs.size(); ++i) {
                // With several jobs for the same path and screen, the last one is used.
                if (jobs[i].renderer == renderer && jobs[i].screen.name == screen.name) r = &results[i];
            }
            for (const bool isMean : {true, false}) {
                // Both rows of a pair read the same samples, so window and log figures are reduced
                // in the same way.
                const auto of = [&](const std::vector<double>& v) { return isMean ? mean(v) : largest(v); };
                Row row;
                row.figure = std::string("key press to the window's change, ") + (isMean ? "mean" : "max") + ", " +
                             nameOf(renderer) + " path, --key-test, " + screen.name;
                const std::string logTitle = "the program's own --latency-log, the same presses";
                if (!r) {
                    row.value = "not measured: " + absence.of(renderer);
                    row.baseline = logTitle + ": not measured: " + absence.of(renderer);
                } else {
                    row.value = r->pressMs.empty() ? "not measured: " + r->error
                                                   : fixed(of(r->pressMs), 2) + " ms (" + std::to_string(r->pressMs.size()) +
                                                         " presses, " + std::to_string(r->unseen) + " unseen)";
                    row.value += wrongSizeNote(r->window, screen) + offScreenNote(r->window);
                    // The log can fail without the window's own measurement failing, so this
                    // touches only the baseline and leaves the ratio at "-".
                    if (!r->logError.empty()) {
                        row.baseline = logTitle + ": not measured: " + r->logError;
                    } else {
                        row.baseline = logTitle + ": " + fixed(of(r->logDownMs), 2) + " ms (" +
                                       std::to_string(r->logDownMs.size()) + " lines)";
                        // The window's delay over the log's: 20 ms against 16 ms gives 1.25.
                        if (!r->pressMs.empty()) row.ratio = fixed(of(r->pressMs) / of(r->logDownMs), 2);
                    }
                }
                if (renderer == Renderer::software) {
                    const double budget = isMean ? LatencyMeanBudgetMs : LatencyMaxBudgetMs;
                    row.budget = "<= " + fixed(budget, 0) + " ms";
                    // A single unseen change makes the verdict unknown, however short the other
                    // delays were. The test of `r` comes first because the rest reads through it.
                    const bool known = r && !r->pressMs.empty() && r->unseen == 0 && wrongSizeNote(r->window, screen).empty();
                    // `known` guards the read through `r`, which is null when there was no job. A
                    // mean of 18 ms keeps its budget of 20; a largest delay of 31 ms misses its
                    // 30.
                    row.verdict = verdictOf(known, known && of(r->pressMs) <= budget);
                }
                rows.push_back(row);
            }
        }
    }
    return rows;
}

}  // namespace rvx::window
