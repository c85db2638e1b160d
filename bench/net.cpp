// Online play. In-process: a rollback of 8 frames (the state restored, then 8 frames saved and
// played again, and the checksum), beside 8 plain frames from the same state, with the
// "3D-Acceleration" effect off and on. Two programs: a headless match of host and joiner over
// the loopback address through a relay of 150 ms round trip, 20 ms of jitter each way and 2 %
// loss each way, for a minute (RVX_BENCH_NET_SECONDS): the bytes a second on the wire each way
// (UDP payloads and 28 bytes of IP and UDP headers a packet), the host's CPU at 70 Hz beside a
// local headless match's, the longest stall, and whether both ended on the same states. The
// rollback depths and corrections of both sides are printed from their net logs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/udp_relay.h"
#include "game/game.h"
#include "levels/level_directory.h"
#include "match/frame.h"
#include "net/net_frame.h"
#include "net/net_platform.h"
#include "net/snapshot.h"
#include "platform/headless/headless_platform.h"
#include "shell/resources.h"
#include "support/child_run.h"
#include "support/figures.h"
#include "support/scene_passes.h"

namespace rvx {
namespace {

// The names and labels below say 8 and statsOf() reads depths 0 to Depth, so a change of the limit
// touches them too.
constexpr int Depth = net::PredictionLimit;
constexpr double HeaderBytes = 28;  // IPv4 and UDP, on every datagram

// ---- in-process: a Game on the bundled data set in a match with shots in flight

struct RollbackBench {
    // The order matters: each member is built on those above it, and destruction runs backwards,
    // so the simulation goes before its game and the game before its platforms.
    HeadlessPlatform headless{HeadlessOptions{}};
    net::NetPlatform platform{headless};
    std::unique_ptr<Game> game;
    std::unique_ptr<net::GameSimulation> sim;
    net::Snapshot start;
    std::vector<std::pair<net::Input, net::Input>> inputs;
    // Stays false after any early return of the constructor, when game or sim may still be null;
    // both users test it first.
    bool ok = false;

    explicit RollbackBench(bool effect) {
        const std::string data = bench::bundledDataDir();
        // The loaders below are given no path, so the move into the data directory comes before
        // the Game is made. It holds for the whole process and outlasts this object.
        if (data.empty() || ::chdir(data.c_str()) != 0) return;
        game = std::make_unique<Game>(platform);
        Kit& kit = game->kit;
        kit.kitInit(7, 0, 0);
        kit.enterGraphicsMode();
        loadResourcesPartOne(*game);
        readLevelDirectory(*game);
        loadResourcesPartTwo(*game);
        kit.installKeyboard();
        game->resources.viewBuffer.assign(static_cast<std::size_t>(Kit::spriteBytes(0, 0, 95, 71)), 0);
        net::MatchSetup setup;
        setup.gameMode = 3;
        setup.settings = Settings{1, effect ? 1 : 0, 1, 1, 31};
        // A fixed random state and start time, like the fixed seed below, give the plain and the
        // rollback benchmark the same battle to play.
        setup.randomState = 0x2545f4914f6cdd1dULL;
        setup.startTime = 43210.5;
        if (!readLevelGrid(game->levels.directory.at(0).fileName, setup.tiles)) return;
        if (!net::startNetMatch(*game, platform, setup)) return;
        sim = std::make_unique<net::GameSimulation>(*game, platform, setup.startTime, 1);
        // 600 frames of both flying about and firing, so the shots are many.
        std::mt19937 random(5);
        // Each frame gives each player one chance in twelve of a new set of flight keys, so a set
        // is held for about 12 frames on average. The extra Depth frames at the end are only drawn
        // here; the benchmarks play them.
        net::Input held[2] = {0, 0};
        for (int f = 0; f < 600 + Depth; ++f) {
            for (net::Input& h : held) {
                if (random() % 12 == 0) h = static_cast<net::Input>(random() & net::FlightBits);
            }
            // Fire is added after the draw and not kept in `held`, so it is down on every frame
            // whatever the flight keys do.
            inputs.emplace_back(held[0] | net::inputBit::fire, held[1] | net::inputBit::fire);
        }
        for (int f = 0; f < 600; ++f) sim->advanceFrame(f, inputs[static_cast<std::size_t>(f)].first, inputs[static_cast<std::size_t>(f)].second, false);
        // Taken after frames 0 to 599, so the snapshot is the state in which frame 600 is about to
        // be played.
        start = net::takeSnapshot(*game);
        ok = true;
    }
    // The input of the i-th timed frame, for i from 0 to Depth - 1: at(0) belongs to frame 600.
    const std::pair<net::Input, net::Input>& at(int i) const { return inputs[static_cast<std::size_t>(600 + i)]; }
};

// The baseline: the snapshot is restored inside the timed loop, so every pass plays the same
// frames 600 to 607 and the restore is part of its time.
void plainFrames(benchmark::State& state, bool effect) {
    RollbackBench b(effect);
    if (!b.ok) return state.SkipWithError("the bundled data set is not built");
    for (auto _ : state) {
        net::restoreSnapshot(*b.game, b.start);
        for (int i = 0; i < Depth; ++i) b.sim->advanceFrame(600 + i, b.at(i).first, b.at(i).second, false);
        benchmark::DoNotOptimize(b.game->match);
    }
}

void rollback(benchmark::State& state, bool effect) {
    RollbackBench b(effect);
    if (!b.ok) return state.SkipWithError("the bundled data set is not built");
    net::restoreSnapshot(*b.game, b.start);
    // Saved once, outside the timing, and loaded again by every pass. It survives because the
    // saves of frames 601 to 607 fall into other slots, which needs StateSlots to be at least
    // Depth.
    b.sim->saveState(600 % net::StateSlots);
    for (auto _ : state) {
        b.sim->loadState(600 % net::StateSlots);
        for (int i = 0; i < Depth; ++i) {
            // Frame 600 is skipped since its slot still holds the state just loaded. A pass is
            // thus one load, seven saves, eight frames and one checksum, which takes a snapshot of
            // its own.
            if (i > 0) b.sim->saveState((600 + i) % net::StateSlots);
            b.sim->advanceFrame(600 + i, b.at(i).first, b.at(i).second, true);
        }
        benchmark::DoNotOptimize(net::checksumOf(net::takeSnapshot(*b.game)));
    }
}

void BM_EightPlainFrames(benchmark::State& state) { plainFrames(state, false); }
void BM_RollbackOfEightFrames(benchmark::State& state) { rollback(state, false); }
void BM_EightPlainFramesWithEffect(benchmark::State& state) { plainFrames(state, true); }
void BM_RollbackOfEightFramesWithEffect(benchmark::State& state) { rollback(state, true); }
BENCHMARK(BM_EightPlainFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollbackOfEightFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EightPlainFramesWithEffect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollbackOfEightFramesWithEffect)->Unit(benchmark::kMicrosecond);

// ---- two programs

double matchSeconds() {
    // Unset, not a number, zero or negative: atof's result is then not above 0, and the match
    // lasts the 60 seconds.
    const char* text = std::getenv("RVX_BENCH_NET_SECONDS");
    const double seconds = text ? std::atof(text) : 0;
    return seconds > 0 ? seconds : 60.0;
}

// A file that can't be opened reads as an empty string, which lets the wait for the host's port
// poll a file that may not exist yet.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Flying everywhere and firing all the while: holds of 10 to 34 passes in the eight directions.
std::string sweep(const char* const keys[5], int passes, unsigned seed) {
    // Indexes into `keys`, which must be ordered left, right, up, down, fire. The list goes round
    // the compass from right by way of down.
    const std::vector<std::vector<int>> directions = {{1}, {1, 3}, {3}, {0, 3}, {0}, {0, 2}, {2}, {1, 2}};
    std::string script = std::string("down ") + keys[4] + "\n";
    std::uint32_t state = seed;
    for (int done = 0; done < passes;) {
        // Unsigned arithmetic wraps, so a seed gives the same script everywhere. The draws use the
        // higher bits because the lowest ones of such a generator repeat quickly. Seed 1 gives
        // 1015568748 first: 60 % 8 picks entry 4, left alone, and the hold is 10 + 15 = 25 passes.
        state = state * 1664525u + 1013904223u;
        const auto& held = directions[(state >> 24) % directions.size()];
        const int hold = 10 + static_cast<int>((state >> 8) % 25);
        for (int k : held) script += std::string("down ") + keys[k] + "\n";
        script += "wait " + std::to_string(hold) + "\n";
        for (int k : held) script += std::string("up ") + keys[k] + "\n";
        // Holds are not cut short, so the script may run up to 33 passes longer than asked.
        done += hold;
    }
    return script + "up " + keys[4] + "\n";
}

// The numbers of a "# stats" line of a net log, by name; the depths as depth0..depth8.
std::map<std::string, double> statsOf(const std::string& log) {
    std::map<std::string, double> out;
    // The last such line counts. Without one the map stays empty, which the caller takes as a
    // failed run. If the line has no newline after it, substr simply stops at the end of the log.
    const std::size_t at = log.rfind("# stats ");
    if (at == std::string::npos) return out;
    std::istringstream words(log.substr(at + 8, log.find('\n', at) - at - 8));
    std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    for (std::size_t i = 0; i + 1 < w.size(); ++i) {
        if (w[i] == "depths") {
            // Steps through the numbers with the outer index, so the loop goes on behind them.
            for (int d = 0; d <= Depth && i + 1 < w.size(); ++d) out["depth" + std::to_string(d)] = std::atof(w[++i].c_str());
        } else if (w[i] == "corrections-px") {
            for (const char* q : {"median", "p90", "p99", "max"}) {
                // Each figure is a name and a number, so two steps lead from one number to the
                // next. The names are taken from their order here, not read: in "corrections-px
                // median 1 p90 2" the 1 becomes correction-median and the 2 correction-p90.
                i += 2;
                if (i < w.size()) out[std::string("correction-") + q] = std::atof(w[i].c_str());
            }
        } else if (std::isalpha(static_cast<unsigned char>(w[i][0])) && !std::isalpha(static_cast<unsigned char>(w[i + 1][0]))) {
            // Takes a word only when what follows doesn't begin with a letter, so "frames 4200" is
            // kept and a word followed by another word is passed over.
            out[w[i]] = std::atof(w[i + 1].c_str());
        }
    }
    return out;
}

// Plays a net log again in a fresh run of the program and returns the last result line it printed,
// or an empty string if it printed none. The wait comes first because the output is read from a
// file.
std::string replayLineOf(const std::string& log) {
    const std::string dir = bench::scratchDir("net-replay");
    bench::ChildRun replay({bench::programPath(), "--headless", "--data", bench::bundledDataDir(), "--net-replay", log}, dir);
    replay.wait();
    const std::string out = readText(dir + "/stdout.txt");
    const std::size_t last = out.rfind("net replay:");
    if (last == std::string::npos) return "";
    const std::string line = out.substr(last);
    return line.substr(0, line.find('\n'));
}

// Every name used here must stand in the stats line, since at() throws on a missing one. Depth 0
// is read but not printed.
void printSide(const char* side, const std::map<std::string, double>& s) {
    std::printf("  %s: %g frames, %g rollbacks re-simulating %g frames, deepest %g; depths 1-8:", side, s.at("frames"),
                s.at("rollbacks"), s.at("replayed"), s.at("deepest"));
    for (int d = 1; d <= Depth; ++d) std::printf(" %g", s.at("depth" + std::to_string(d)));
    std::printf("; corrections median %g px, p90 %g, p99 %g, max %g; stalls %g, longest %g ms\n", s.at("correction-median"),
                s.at("correction-p90"), s.at("correction-p99"), s.at("correction-max"), s.at("stalls"),
                s.at("longest-stall-ms"));
}

// Writes a script for each side, starts the host, puts the relay before its port and sends the
// joiner there. CPU and traffic are read when the host writes window.json and again at stop.json,
// so loading and connecting stay out of the figures. Once both have ended, their logs and stop
// states are compared.
void BM_NetMatchThroughTheRelay(benchmark::State& state) {
    const std::string data = bench::bundledDataDir();
    if (data.empty()) return state.SkipWithError("the bundled data set is not built");
    ::setenv("RVX_TEST_NET_LOOPBACK", "1", 1);  // the host listens on the loopback address alone
    const int passes = static_cast<int>(matchSeconds() * RetraceHz);
    const char* const wasd[5] = {"a", "d", "w", "s", "tab"};
    const char* const arrows[5] = {"left", "right", "up", "down", "enter"};
    for (auto _ : state) {
        const std::string hostDir = bench::scratchDir("net-host"), joinerDir = bench::scratchDir("net-joiner");
        {
            // The stream is a temporary, closed at the end of the statement, so the script is
            // complete on disk before the child starts. window.json comes 70 passes into play,
            // past the opening.
            std::ofstream(hostDir + "/script.txt")
                << "until title\npress enter\nuntil menu\nwait 2\npress left\nwait 2\npress enter\nuntil play\nwait 70\n"
                   "state window.json\n"
                << sweep(wasd, passes, 1) << "press esc\nuntil menu\nstate stop.json\nwait 5\nend\n";
            // The joiner flies 140 passes fewer, two seconds at 70 Hz, so even with the longest
            // overrun its keys are done before the host presses esc, and it is waiting for that
            // stop.
            std::ofstream(joinerDir + "/script.txt")
                << "until title\npress enter\nuntil play\n" << sweep(arrows, passes - 140, 2)
                << "until netwait\nstate stop.json\nuntil notice\npress enter\nwait 10\n";
        }
        bench::ChildRun host({bench::programPath(), "--headless", "--data", data, "--host", "0", "--script", "script.txt",
                              "--net-log", "net.log"},
                             hostDir);
        int port = 0;
        const std::string said = "rotorvex: hosting on UDP port ";
        // The host is started with 0 and tells its real port on stderr. Up to 2000 looks 10 ms
        // apart give it about 20 seconds, and a host that has exited ends the wait at once.
        for (int i = 0; i < 2000 && port == 0 && host.running(); ++i) {
            const std::string errors = readText(hostDir + "/stderr.txt");
            if (errors.find(said) != std::string::npos) port = std::atoi(errors.c_str() + errors.find(said) + said.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (port == 0) return state.SkipWithError("the host did not listen (see its stderr.txt)");
        // Seconds of delay, seconds of jitter and share lost, for each direction: 0.075 twice
        // makes the 150 ms round trip.
        test::UdpRelay relay(port, {0.075, 0.020, 0.02}, {0.075, 0.020, 0.02}, 11);
        bench::ChildRun joiner({bench::programPath(), "--headless", "--data", data, "--join",
                                "127.0.0.1:" + std::to_string(relay.port()), "--script", "script.txt", "--net-log", "net.log"},
                               joinerDir);
        if (!host.waitForFile(hostDir + "/window.json", 60)) return state.SkipWithError("the match never began");
        const double cpu0 = host.cpuSecondsSoFar(), joinerCpu0 = joiner.cpuSecondsSoFar(), t0 = bench::steadyNow();
        const test::RelayCounts toHost0 = relay.toHost(), toJoiner0 = relay.toJoiner();
        // Three times the match and 30 seconds more: 210 seconds for the usual minute.
        if (!host.waitForFile(hostDir + "/stop.json", matchSeconds() * 3 + 30)) return state.SkipWithError("the match never stopped");
        // Read while both programs still run, before the waits below, as a process's running
        // counts are gone once it has ended.
        const double cpu1 = host.cpuSecondsSoFar(), joinerCpu1 = joiner.cpuSecondsSoFar(), t1 = bench::steadyNow();
        const test::RelayCounts toHost1 = relay.toHost(), toJoiner1 = relay.toJoiner();
        // The logs are read only after both have exited, when nothing more can be written to them.
        host.wait();
        joiner.wait();
        const double seconds = t1 - t0;
        state.SetIterationTime(seconds);
        const auto wire = [&](const test::RelayCounts& a, const test::RelayCounts& b) {
            // Only what passed between the two readings counts. 70 packets with 3500 bytes of
            // payload in one second make 3500 + 70 * 28 = 5460 bytes a second.
            return (static_cast<double>(b.bytes - a.bytes) + HeaderBytes * static_cast<double>(b.packets - a.packets)) / seconds;
        };
        state.counters["to_host_bytes_per_second"] = wire(toHost0, toHost1);
        state.counters["to_joiner_bytes_per_second"] = wire(toJoiner0, toJoiner1);
        state.counters["host_cpu_percent"] = 100 * (cpu1 - cpu0) / seconds;
        state.counters["joiner_cpu_percent"] = 100 * (joinerCpu1 - joinerCpu0) / seconds;
        const auto hostStats = statsOf(readText(hostDir + "/net.log")), joinerStats = statsOf(readText(joinerDir + "/net.log"));
        if (hostStats.empty() || joinerStats.empty()) return state.SkipWithError("a net log holds no stats");
        state.counters["longest_stall_ms"] = std::max(hostStats.at("longest-stall-ms"), joinerStats.at("longest-stall-ms"));
        state.counters["frame_ms"] = 1000 / RetraceHz;
        // The same confirmed states: the stop states' match fields and the replays of both logs.
        const auto fields = [](const std::string& json) {
            // Cuts out the text from the players up to debugKeysActive, so whatever the two files
            // hold outside that stretch may differ.
            const std::size_t from = json.find("\"players\":"), to = json.find(",\"debugKeysActive\"");
            return from == std::string::npos || to == std::string::npos ? std::string("?") : json.substr(from, to - from);
        };
        const std::string hostReplay = replayLineOf(hostDir + "/net.log"), joinerReplay = replayLineOf(joinerDir + "/net.log");
        const bool sameStop = fields(readText(hostDir + "/stop.json")) == fields(readText(joinerDir + "/stop.json"));
        state.counters["states_compared"] = 2;
        // Two comparisons, each adding 1 when it fails, so the count is 0, 1 or 2. A host log that
        // gave no replay line counts as a difference.
        state.counters["states_differing"] = (sameStop ? 0 : 1) + (!hostReplay.empty() && hostReplay == joinerReplay ? 0 : 1);
        std::printf("\nA %.0f s match at 150 ms round trip, 20 ms jitter and 2 %% loss each way (the relay lost %ld and %ld "
                    "packets):\n",
                    seconds, toHost1.dropped, toJoiner1.dropped);
        printSide("host", hostStats);
        printSide("joiner", joinerStats);
        std::printf("  replays: %s | %s\n", hostReplay.c_str(), joinerReplay.c_str());
    }
}
// One run only, as a match takes a minute or more. The manual time is the window between the two
// readings, without start-up and replays.
BENCHMARK(BM_NetMatchThroughTheRelay)->Iterations(1)->Repetitions(1)->UseManualTime()->Unit(benchmark::kSecond);

// The same host's CPU in a local match at 70 Hz, both players flying and firing.
void BM_LocalMatchAt70Hz(benchmark::State& state) {
    const std::string data = bench::bundledDataDir();
    if (data.empty()) return state.SkipWithError("the bundled data set is not built");
    const std::string dir = bench::scratchDir("net-local");
    bench::ChildRun child({bench::programPath(), "--headless", "--realtime", "--data", data, "--script",
                           bench::scriptPath("match_at_70hz.txt")},
                          dir);
    for (auto _ : state) {
        if (!child.waitForFile(dir + "/window.json", 60)) return state.SkipWithError("the match never began");
        const double cpu0 = child.cpuSecondsSoFar(), t0 = bench::steadyNow();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double cpu1 = child.cpuSecondsSoFar(), t1 = bench::steadyNow();
        // The elapsed time is measured, not taken as 10 seconds, because a sleep may last longer.
        // 0.3 seconds of CPU in 10 would be 3 percent.
        state.SetIterationTime(t1 - t0);
        state.counters["cpu_percent"] = 100 * (cpu1 - cpu0) / (t1 - t0);
    }
    // The window is all that is needed, so the script isn't played to its end.
    child.kill();
}
BENCHMARK(BM_LocalMatchAt70Hz)->Iterations(1)->Repetitions(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace rvx

int main(int argc, char** argv) {
    // The names must match the registered functions and the counters they set. One relay match
    // feeds the six rows that use this name, and the two wire rows serve as each other's
    // comparison. The states are counted whole, so the 0.5 of the last row lies between none and
    // one.
    const std::string relay = "BM_NetMatchThroughTheRelay";
    return rvx::bench::runWithFigures(
        argc, argv,
        {
            {"rollback of 8 frames", {"BM_RollbackOfEightFrames"}, "8 plain frames", {"BM_EightPlainFrames"}, 1.5},
            {"rollback of 8 frames with the effect", {"BM_RollbackOfEightFramesWithEffect"}, "8 plain frames with the effect",
             {"BM_EightPlainFramesWithEffect"}, 1.5},
            {"wire, joiner to host, 150 ms round trip", {relay, "to_host_bytes_per_second"}, "host to joiner",
             {relay, "to_joiner_bytes_per_second"}, 0, 10240, "B/s"},
            {"wire, host to joiner, 150 ms round trip", {relay, "to_joiner_bytes_per_second"}, "joiner to host",
             {relay, "to_host_bytes_per_second"}, 0, 10240, "B/s"},
            {"CPU of the headless host in a net match at 70 Hz", {relay, "host_cpu_percent"}, "a local headless match",
             {"BM_LocalMatchAt70Hz", "cpu_percent"}, 0, 5.0, "% of a core"},
            {"CPU of the headless joiner", {relay, "joiner_cpu_percent"}, "a local headless match",
             {"BM_LocalMatchAt70Hz", "cpu_percent"}, 0, 5.0, "% of a core"},
            {"longest stall, 150 ms round trip, 2 % loss, 20 ms jitter", {relay, "longest_stall_ms"}, "one frame",
             {relay, "frame_ms"}, 0, 100, "ms"},
            {"confirmed states that differ between the machines", {relay, "states_differing"}, "states compared",
             {relay, "states_compared"}, 0, 0.5, "states"},
        });
}
