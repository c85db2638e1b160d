// The CPU the game takes while it keeps the window's pace of 70 frames a second: the program runs
// headless with real-time pacing (it sleeps on the retrace clock as the window does), in the main
// menu and in a match, and its user and system time over a window of 10 s come from /proc.
// Beside it, a process that does nothing but sleep to the same clock: the floor of waking up 70
// times a second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "support/child_run.h"
#include "support/figures.h"
#include "support/scene_passes.h"

namespace rvx {
namespace {

constexpr const char* SleeperFlag = "--sleep-on-retrace-clock";
constexpr int Runs = 3;

// 10 s unless RVX_BENCH_WINDOW_SECONDS says otherwise (for a quick look).
double windowSeconds() {
    const char* text = std::getenv("RVX_BENCH_WINDOW_SECONDS");
    const double seconds = text ? std::atof(text) : 0;
    return seconds > 0 ? seconds : 10.0;
}

// The baseline child: absolute deadlines on the retrace grid, as the kit's waits sleep.
[[noreturn]] void sleepOnRetraceClock() {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    for (long tick = 1;; ++tick) {
        std::this_thread::sleep_until(start + duration_cast<steady_clock::duration>(duration<double>(static_cast<double>(tick) / RetraceHz)));
    }
}

// Measures the child from the moment `ready` says so, over the window, then stops it.
template <class Ready>
void measureChild(benchmark::State& state, bench::ChildRun& child, Ready ready) {
    if (!child.started()) {
        state.SkipWithError("cannot start the child");
        return;
    }
    for (auto _ : state) {
        if (!ready()) {
            state.SkipWithError("the run never reached the measured window (see its stderr.txt)");
            break;
        }
        const double cpu0 = child.cpuSecondsSoFar(), ticks0 = child.ticksCpuSeconds(), t0 = bench::steadyNow();
        std::this_thread::sleep_until(std::chrono::steady_clock::now() +
                                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                          std::chrono::duration<double>(windowSeconds())));
        const double cpu1 = child.cpuSecondsSoFar(), ticks1 = child.ticksCpuSeconds(), t1 = bench::steadyNow();
        if (!child.running()) {
            state.SkipWithError("the run ended inside the measured window");
            break;
        }
        state.SetIterationTime(t1 - t0);
        state.counters["cpu_percent"] = 100 * (cpu1 - cpu0) / (t1 - t0);
        // The same from the user and system times in whole clock ticks, as a cross-check.
        state.counters["cpu_percent_ticks"] = 100 * (ticks1 - ticks0) / (t1 - t0);
    }
    child.kill();
}

void BM_SleeperAt70Hz(benchmark::State& state) {
    const std::string dir = bench::scratchDir("sleeper");
    bench::ChildRun child({"/proc/self/exe", SleeperFlag}, dir);
    // A second to settle, as the game's runs have before their windows.
    measureChild(state, child, [] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return true;
    });
}

void gameAt70Hz(benchmark::State& state, const char* script) {
    const std::string data = bench::bundledDataDir();
    if (data.empty()) {
        state.SkipWithError("the bundled data set is not built");
        return;
    }
    const std::string dir = bench::scratchDir(script);
    bench::ChildRun child({bench::programPath(), "--headless", "--realtime", "--data", data, "--script",
                           bench::scriptPath(script)},
                          dir);
    // The start-up's fades and the wipes take real time too: up to a minute on a busy machine.
    measureChild(state, child, [&] { return child.waitForFile(dir + "/window.json", 60); });
}

void BM_MenuAt70Hz(benchmark::State& state) { gameAt70Hz(state, "menu_at_70hz.txt"); }
void BM_MatchAt70Hz(benchmark::State& state) { gameAt70Hz(state, "match_at_70hz.txt"); }

BENCHMARK(BM_SleeperAt70Hz)->Iterations(1)->Repetitions(Runs)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_MenuAt70Hz)->Iterations(1)->Repetitions(Runs)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_MatchAt70Hz)->Iterations(1)->Repetitions(Runs)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace rvx

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], rvx::SleeperFlag) == 0) rvx::sleepOnRetraceClock();
    const std::string sleeper = "a process sleeping to the same clock";
    return rvx::bench::runWithFigures(
        argc, argv,
        {
            {"CPU in the main menu at 70 Hz", {"BM_MenuAt70Hz", "cpu_percent"}, sleeper,
             {"BM_SleeperAt70Hz", "cpu_percent"}, 0, 3.0, "% of a core"},
            {"CPU in a match at 70 Hz", {"BM_MatchAt70Hz", "cpu_percent"}, sleeper,
             {"BM_SleeperAt70Hz", "cpu_percent"}, 0, 3.0, "% of a core"},
        });
}
