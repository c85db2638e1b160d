// Peak memory of a headless run of a whole scripted session (a match fought, the options, the
// match resumed, a new one in another mode, the credits and the farewell), beside the same program
// waiting at its title screen, with everything loaded that start-up loads.
#include <benchmark/benchmark.h>

#include <string>

#include "support/child_run.h"
#include "support/figures.h"
#include "support/scene_passes.h"

namespace rvx {
namespace {

constexpr int Runs = 3;

// Runs the program on the script and reads its resident set's high-water mark (VmHWM) when the
// script's capture `marker` appears, before the process and its counts are gone.
void peakOfRun(benchmark::State& state, const char* script, const char* marker) {
    const std::string data = bench::bundledDataDir();
    if (data.empty()) {
        state.SkipWithError("the bundled data set is not built");
        return;
    }
    for (auto _ : state) {
        const std::string dir = bench::scratchDir(script);
        const double t0 = bench::steadyNow();
        bench::ChildRun child({bench::programPath(), "--headless", "--data", data, "--script", bench::scriptPath(script)},
                              dir);
        if (!child.waitForFile(dir + "/" + marker, 120)) {
            state.SkipWithError("the run did not reach its end (see its stderr.txt)");
            break;
        }
        const long peak = child.peakKilobytesSoFar();
        state.SetIterationTime(bench::steadyNow() - t0);
        const bench::ChildEnd end = child.kill();
        state.counters["peak_MB"] = static_cast<double>(peak) / 1024;
        // What wait4 says, as a cross-check: the largest resident set the child ever had, which
        // also counts this program's pages the child held between its fork and its exec.
        state.counters["maxrss_MB"] = static_cast<double>(end.maxRssKilobytes) / 1024;
    }
}

void BM_PeakOfAWholeScriptedMatch(benchmark::State& state) { peakOfRun(state, "whole_match.txt", "done.json"); }
BENCHMARK(BM_PeakOfAWholeScriptedMatch)->Iterations(1)->Repetitions(Runs)->UseManualTime()->Unit(benchmark::kSecond);

void BM_PeakAtTheTitle(benchmark::State& state) { peakOfRun(state, "title.txt", "title.json"); }
BENCHMARK(BM_PeakAtTheTitle)->Iterations(1)->Repetitions(Runs)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace rvx

int main(int argc, char** argv) {
    return rvx::bench::runWithFigures(
        argc, argv,
        {
            {"peak memory of a whole scripted match", {"BM_PeakOfAWholeScriptedMatch", "peak_MB"},
             "the program at its title", {"BM_PeakAtTheTitle", "peak_MB"}, 0, 40, "MB"},
        });
}
