// The game in a real window: each run on a virtual X display of its own (Xvfb, no window manager,
// SDL through X11 itself), with the renderer named on the command line (`--renderer software`, the
// CPU scaling into the window surface that a machine without a graphics card gets, and
// `--renderer gpu`, SDL's texture path, which under Xvfb is Mesa's software OpenGL).
//   - Passes a second over the measured window (RVX_BENCH_WINDOW_SECONDS, default 10) in the main
//     menu and in a match, at 960x720 (--scale 3) and fullscreen at 1280x960 (an Xvfb screen of
//     that size): the script writes a state capture where the window begins and another 701
//     passes later, and the captures' modification times give the pace. Beside it, from the
//     program's --latency-log, the frames the window showed of those passes.
//   - The program's CPU over the same window (the scheduler's sum over its threads, the clock
//     ticks of /proc/<pid>/stat beside it), beside the same script run --headless --realtime.
//   - Its resident memory (VmHWM, VmRSS) at the end of the window.
//   - Key press to the window's first change in --key-test, seen from outside: a real key event
//     through XTest, the window's pixels read back with XGetImage as fast as the X server answers,
//     at random phases; beside it the program's own --latency-log of the same presses.
// A plain program, not Google Benchmark: its rows join the bench report's table as the others' do,
// and Google Benchmark's flags, which the report passes to every program, are ignored.
//   --runs N       runs of each paced figure of the software path and the headless baseline (default 3)
//   --gpu-runs N   runs of each paced figure of the gpu path, one at a time (default 1)
//   --parallel N   software and headless runs at once, each on its own display (default: half the
//                  CPUs, 1 to 6)
//   --presses N    key presses of each latency run (default 40)
//   --only TEXT    only the runs whose names hold TEXT: "software 960x720 match", "headless",
//                  "latency gpu 1280x960"; the figures of the others say "not run"
// The runs, the X side and the report's rows are in bench/window/; this program runs them all,
// prints the figures and appends their rows to the report.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_run.h"
#include "window/latency_run.h"
#include "window/paced_run.h"
#include "window/report_rows.h"
#include "window/runs.h"
#include "window/x_window.h"

namespace rvx::window {
namespace {

// Runs the jobs on `parallel` threads at once, in order; the results in the jobs' order.
template <class Job, class Result>
std::vector<Result> runEach(const std::vector<Job>& jobs, int parallel, const std::function<Result(const Job&)>& run) {
    std::vector<Result> results(jobs.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < std::max(parallel, 1); ++w) {
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < jobs.size();) results[i] = run(jobs[i]);
        });
    }
    for (std::thread& worker : workers) worker.join();
    return results;
}

int parseCount(const char* text, int fallback) {
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

std::optional<Settings> readSettings(int argc, char** argv) {
    Settings settings;
    if (const char* text = std::getenv("RVX_BENCH_WINDOW_SECONDS"); text && std::atof(text) > 0) {
        settings.seconds = std::atof(text);
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    settings.parallel = std::clamp(static_cast<int>(cores / 2), 1, 6);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--runs") {
            settings.runs = parseCount(value, settings.runs), ++i;
        } else if (arg == "--gpu-runs") {
            settings.gpuRuns = parseCount(value, settings.gpuRuns), ++i;
        } else if (arg == "--parallel") {
            settings.parallel = parseCount(value, settings.parallel), ++i;
        } else if (arg == "--presses") {
            settings.presses = parseCount(value, settings.presses), ++i;
        } else if (arg == "--only") {
            settings.only = value ? value : "", ++i;
        } else if (arg.rfind("--benchmark_", 0) != 0) {
            std::cerr << "bench_window: unknown argument " << arg << "\n";
            return std::nullopt;
        }
    }
    return settings;
}

int runBench(int argc, char** argv) {
    const std::optional<Settings> read = readSettings(argc, argv);
    if (!read) return 2;
    const Settings& settings = *read;
    prepareX();
    const double began = bench::steadyNow();
    const ProgramFacts facts = readProgramFacts();
    const std::string xvfb = toolOnPath("Xvfb");
    Absence absence;
    absence.window = facts.missing;
    if (absence.window.empty() && xvfb.empty()) absence.window = "Xvfb is not installed (scripts/setup.sh installs it)";
    if (!facts.renderer) absence.software = "rotorvex has no --renderer yet (its window always takes the gpu path)";
    if (!facts.latencyLog) absence.latencyLog = "rotorvex has no --latency-log yet";
    std::cout << "bench_window: " << settings.seconds << " s windows (" << measuredPasses(settings) << " passes), "
              << settings.runs << " runs each (the gpu path " << settings.gpuRuns << "), " << settings.parallel
              << " at once; " << settings.presses << " presses a latency run\n"
              << "  rotorvex --renderer: " << (facts.renderer ? "yes" : "no")
              << ", --latency-log: " << (facts.latencyLog ? "yes" : "no") << "\n";
    const auto wanted = [&](const std::string& key) { return key.find(settings.only) != std::string::npos; };

    // The software path's runs and the headless baselines together; then the gpu path's, one at a
    // time and never beside the others: Mesa's software OpenGL, which serves it under Xvfb, runs
    // threads on every core, and those of one run slow down another's (four at once kept 38
    // passes a second each, one alone 70).
    std::vector<PacedJob> together, alone;
    if (facts.missing.empty()) {
        for (int run = 0; run < std::max(settings.runs, settings.gpuRuns); ++run) {
            for (const Place& place : Places) {
                if (run < settings.runs) together.push_back({true, Renderer::software, Windowed, place, run});
                if (!absence.window.empty()) continue;
                for (const Screen& screen : Screens) {
                    if (facts.renderer && run < settings.runs) together.push_back({false, Renderer::software, screen, place, run});
                    if (run < settings.gpuRuns) alone.push_back({false, Renderer::gpu, screen, place, run});
                }
            }
        }
    }
    PacedRuns paced;
    for (std::vector<PacedJob>* jobs : {&together, &alone}) {
        jobs->erase(std::remove_if(jobs->begin(), jobs->end(), [&](const PacedJob& job) { return !wanted(job.key()); }),
                    jobs->end());
        const std::vector<PacedResult> results =
            runEach<PacedJob, PacedResult>(*jobs, jobs == &together ? settings.parallel : 1, [&](const PacedJob& job) {
                PacedResult r = runPaced(job, settings, facts, xvfb);
                describePaced(job, r);
                return r;
            });
        for (std::size_t i = 0; i < jobs->size(); ++i) paced.emplace_back((*jobs)[i], results[i]);
    }

    // One latency run of each path and screen, alone: its presses are its sample.
    std::vector<LatencyJob> latencyJobs;
    std::vector<LatencyResult> latencies;
    if (absence.window.empty()) {
        for (const Renderer renderer : {Renderer::software, Renderer::gpu}) {
            if (renderer == Renderer::software && !facts.renderer) continue;
            for (const Screen& screen : Screens) {
                if (wanted(std::string("latency ") + nameOf(renderer) + " " + screen.name)) latencyJobs.push_back({renderer, screen});
            }
        }
        for (const LatencyJob& job : latencyJobs) {
            latencies.push_back(runLatency(job, settings, facts, xvfb));
            describeLatency(job, latencies.back());
        }
    }

    std::vector<Row> rows = pacedRows(paced, absence, facts.missing.empty() ? "not run" : facts.missing);
    for (Row& row : latencyRows(latencyJobs, latencies, absence)) rows.push_back(std::move(row));
    std::cout << "\nFigures (median, smallest and largest of the runs; ratios of the minimums to the baseline's, "
                 "measured alongside; "
              << fixed(bench::steadyNow() - began, 0) << " s in all):\n";
    for (const Row& row : rows) {
        std::cout << "  " << row.figure << ": " << row.value << "\n    against " << row.baseline << ": ratio " << row.ratio
                  << "; budget " << row.budget << ": " << row.verdict << "\n";
    }
    if (const char* path = std::getenv("RVX_BENCH_REPORT"); path && *path) {
        std::ofstream report(path, std::ios::app);
        for (const Row& row : rows) {
            report << "| " << row.figure << " | " << row.value << " | " << row.baseline << " | " << row.ratio << " | "
                   << row.budget << " | " << row.verdict << " |\n";
        }
        if (!report) std::cerr << "cannot append to the report " << path << "\n";
    }
    return 0;
}

}  // namespace
}  // namespace rvx::window

int main(int argc, char** argv) { return rvx::window::runBench(argc, argv); }
