/*
 * Runs the program once for a paced job and turns that run into figures. runPaced writes a script
 * into a scratch folder, starts the child headless or on its own Xvfb, and waits for two capture
 * files that mark the start and the end of the measured window. CPU, waiting times and memory are
 * read around those two moments while the child still lives; then it is killed and the rates are
 * worked out from the differences and the files it left. A run that fails earlier carries an error
 * text, which describePaced prints in place of the figures.
 */
#include "window/paced_run.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/platform.h"
#include "support/child_run.h"
#include "support/scene_passes.h"
#include "window/display.h"

namespace rvx::window {
namespace {

namespace fs = std::filesystem;

// The script of bench/scripts up to the start of its measured window, then the two captures.
std::string pacedScript(const Place& place, long passes) {
    std::istringstream in(readText(bench::scriptPath(place.script)));
    std::string script, line;
    while (std::getline(in, line) && line != "state window.json") script += line + "\n";
    // The long wait after the second capture leaves the script unfinished while runPaced takes its
    // last readings. For 700 passes the tail is `state begin.json`, `wait 700`, `state end.json`,
    // then that wait.
    return script + "state begin.json\nwait " + std::to_string(passes) + "\nstate end.json\nwait 1000000\n";
}

// Tells the moment the program closes a capture it wrote in its folder: the CPU is read then.
class CaptureWatch {
public:
    // If inotify cannot be opened fd_ stays negative, and waitFor returns nothing without waiting.
    explicit CaptureWatch(const std::string& dir) : fd_(::inotify_init1(IN_CLOEXEC)) {
        // Closing is watched rather than creation, so the capture's text is complete when the
        // event comes.
        if (fd_ >= 0) ::inotify_add_watch(fd_, dir.c_str(), IN_CLOSE_WRITE);
    }
    // The object owns its descriptor; a copy would close it a second time.
    CaptureWatch(const CaptureWatch&) = delete;
    CaptureWatch& operator=(const CaptureWatch&) = delete;
    ~CaptureWatch() {
        if (fd_ >= 0) ::close(fd_);
    }

    // The steady clock when `name` was closed after writing, or nothing when the child ended or
    // the time ran out first.
    std::optional<double> waitFor(const std::string& name, bench::ChildRun& child, double timeoutSeconds) {
        const double until = bench::steadyNow() + timeoutSeconds;
        // Aligned because the events are read in place through a cast pointer.
        alignas(inotify_event) char buffer[4096];
        while (fd_ >= 0 && bench::steadyNow() < until && child.running()) {
            pollfd ready{fd_, POLLIN, 0};
            // The wait is cut into 100 ms pieces so that an ended child or a passed deadline is
            // noticed even when no event comes.
            if (::poll(&ready, 1, 100) != 1) continue;
            // Taken before the events are read and compared, so that work does not add to the
            // time.
            const double t = bench::steadyNow();
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; got > 0 && at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && name == event->name) return t;
                // One read may return several events, each a header followed by `len` bytes of
                // name, padding included; the step must cover both to land on the next header.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return std::nullopt;
    }

private:
    int fd_;
};

std::optional<double> modifiedAt(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    // Wall-clock seconds, not comparable with steadyNow(); runPaced uses only the difference of
    // two of them.
    return static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) * 1e-9;
}

// The time each thread of a process has waited for a CPU while it could run, in seconds (the
// second field of /proc/<pid>/task/<tid>/schedstat): where a run lost passes, this tells a busy
// machine from a program that held itself up.
std::map<std::string, double> cpuWaitsOf(pid_t pid) {
    std::map<std::string, double> waits;
    std::error_code error;
    // With an error code, a process that has already gone gives an empty walk instead of an
    // exception.
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        double running = 0, waiting = 0;
        // The kernel counts in nanoseconds. A thread whose file cannot be read is left out of the
        // map.
        if (in >> running >> waiting) waits[task.path().filename().string()] = waiting * 1e-9;
    }
    return waits;
}

// The longest a single thread waited over the window, from two readings.
double longestCpuWait(const std::map<std::string, double>& before, const std::map<std::string, double>& after) {
    double longest = 0;
    for (const auto& [thread, waited] : after) {
        // A thread born inside the window has no first reading and counts from zero. With A at 0.2
        // before, and A at 0.5 and a new B at 0.4 after, A waited 0.3 and B 0.4, so the result is
        // 0.4.
        const auto it = before.find(thread);
        longest = std::max(longest, waited - (it == before.end() ? 0 : it->second));
    }
    return longest;
}

// The pass a state capture was taken at, or -1.
long passOfCapture(const std::string& path) {
    const std::string text = readText(path);
    const std::size_t at = text.find("\"pass\":");
    // The searched text is 7 characters long, so atol starts just behind the colon.
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + 7);
}

// The "shown pass N at T_MS" lines of --latency-log for the passes from `first` to before `end`.
void readShownFrames(const std::string& path, long first, long end, double seconds, PacedResult& result) {
    std::ifstream in(path);
    std::string line;
    std::vector<long> passes;
    double previous = NAN, longest = 0;
    while (std::getline(in, line)) {
        long pass = 0;
        double at = 0;
        if (std::sscanf(line.c_str(), "shown pass %ld at %lf", &pass, &at) != 2 || pass < first || pass >= end) continue;
        // Gaps are taken between neighbouring lines that passed the filter, so the time before the
        // first and after the last of them is not counted.
        if (!std::isnan(previous)) longest = std::max(longest, at - previous);
        previous = at;
        passes.push_back(pass);
    }
    // Leaving here keeps the NAN figures and the -1 of unshownPasses, which mean that nothing was
    // read.
    if (passes.empty() || first < 0) return;
    std::sort(passes.begin(), passes.end());
    // A pass logged twice counts once, and std::unique needs the sort to find it. For passes 100
    // to 109 with 100, 101, 101 and 103 logged, 3 are distinct, 7 unshown and the fraction is 0.7.
    const long distinct = std::unique(passes.begin(), passes.end()) - passes.begin();
    result.shownPerSecond = static_cast<double>(distinct) / seconds;
    result.longestGapMs = longest;
    result.unshownPasses = (end - first) - distinct;
    result.unshownFraction = static_cast<double>(result.unshownPasses) / static_cast<double>(end - first);
}

}  // namespace

long measuredPasses(const Settings& settings) { return std::lround(settings.seconds * RetraceHz); }

PacedResult runPaced(const PacedJob& job, const Settings& settings, const ProgramFacts& facts, const std::string& xvfb) {
    PacedResult result;
    std::string label = job.key();
    std::replace(label.begin(), label.end(), ' ', '-');
    const std::string dir = bench::scratchDir("window-" + label + "-" + std::to_string(job.run + 1));
    const long passes = measuredPasses(settings);
    const std::string script = dir + "/script.txt";
    // The unnamed stream is closed at the end of this statement, so the script is on disk before
    // the child starts.
    std::ofstream(script) << pacedScript(job.place, passes);

    // Declared before the child and so destroyed after it: the server outlives the window drawn on
    // it.
    std::optional<VirtualDisplay> display;
    std::vector<std::string> argv;
    if (job.headless) {
        argv = {bench::programPath(), "--headless", "--realtime", "--data", bench::bundledDataDir()};
    } else {
        display.emplace(xvfb, job.screen.xvfbScreen, dir);
        if (display->name().empty()) {
            result.error = "Xvfb did not start (see " + dir + "/xvfb.log)";
            return result;
        }
        argv = windowedCommand(*display, facts, job.renderer, job.screen);
        if (facts.latencyLog) {
            argv.push_back("--latency-log");
            argv.push_back(dir + "/latency.txt");
        }
    }
    argv.push_back("--script");
    argv.push_back(script);
    // The watch must stand before the child starts, since a file closed earlier raises no event.
    CaptureWatch watch(dir);
    bench::ChildRun child(argv, dir);
    // The start-up's fades and the wipes take real time: up to a minute on a busy machine.
    const std::optional<double> t0 = watch.waitFor("begin.json", child, 60);
    if (!t0) {
        result.error = "the run never reached its measured window (see " + dir + "/stderr.txt)";
        return result;
    }
    const double cpu0 = child.cpuSecondsSoFar(), ticks0 = child.ticksCpuSeconds();
    const double server0 = display ? bench::cpuSecondsOf(display->pid()) : 0;
    const std::map<std::string, double> waits0 = cpuWaitsOf(child.pid());
    // Three times the nominal window and a minute more: a 10 s window may take 90 s before it
    // counts as stalled.
    const std::optional<double> t1 = watch.waitFor("end.json", child, 3 * settings.seconds + 60);
    if (!t1) {
        result.error = "the run ended or stalled inside its measured window (see " + dir + "/stderr.txt)";
        return result;
    }
    const double cpu1 = child.cpuSecondsSoFar(), ticks1 = child.ticksCpuSeconds();
    const double server1 = display ? bench::cpuSecondsOf(display->pid()) : 0;
    result.cpuWaitMs = 1000 * longestCpuWait(waits0, cpuWaitsOf(child.pid()));
    const double window = *t1 - *t0;
    // Everything read from the live process or its window has to stay above child.kill().
    result.peakMB = static_cast<double>(child.peakKilobytesSoFar()) / 1024;
    result.residentMB = static_cast<double>(bench::statusKilobytesOf(child.pid(), "VmRSS")) / 1024;
#if RVX_BENCH_XTEST
    if (display) result.window = windowPlaceOn(display->name());
#endif
    child.kill();

    const std::optional<double> begun = modifiedAt(dir + "/begin.json"), ended = modifiedAt(dir + "/end.json");
    result.passesPerSecondWoken = static_cast<double>(passes) / window;
    // The file times leave out the delay in waking this thread. Captures 10 s apart over 700
    // passes give 70 passes/s; if a time is missing or they do not increase, the steady clock's
    // rate stands in.
    result.passesPerSecond = begun && ended && *ended > *begun ? static_cast<double>(passes) / (*ended - *begun)
                                                               : result.passesPerSecondWoken;
    result.cpuPercent = 100 * (cpu1 - cpu0) / window;
    result.cpuPercentTicks = 100 * (ticks1 - ticks0) / window;
    if (display) result.serverCpuPercent = 100 * (server1 - server0) / window;
    if (display && facts.latencyLog) {
        // The begin capture's pass number places the measured passes in the log; -1 leaves the
        // frame figures unset.
        const long first = passOfCapture(dir + "/begin.json");
        readShownFrames(dir + "/latency.txt", first, first + passes, window, result);
    }
    return result;
}

void describePaced(const PacedJob& job, const PacedResult& r) {
    std::string line = "  " + job.key() + ", run " + std::to_string(job.run + 1) + ": ";
    if (!r.error.empty()) {
        say(line + "not measured: " + r.error);
        return;
    }
    line += fixed(r.passesPerSecond, 3) + " passes/s (" + fixed(r.passesPerSecondWoken, 3) + " as told), CPU " +
            fixed(r.cpuPercent, 2) + "% of a core (" + fixed(r.cpuPercentTicks, 1) + "% from clock ticks)";
    if (!job.headless) line += ", Xvfb " + fixed(r.serverCpuPercent, 2) + "%";
    line += ", waited " + fixed(r.cpuWaitMs, 1) + " ms for a CPU";
    line += ", VmHWM " + fixed(r.peakMB, 1) + " MB, VmRSS " + fixed(r.residentMB, 1) + " MB";
    if (!job.headless && r.unshownPasses >= 0) {
        line += ", " + fixed(r.shownPerSecond, 2) + " frames shown/s (" + std::to_string(r.unshownPasses) +
                " passes never shown, longest gap " + fixed(r.longestGapMs, 1) + " ms)";
    }
    if (!job.headless) {
        line += ", window " + r.window.text();
        // Width 0 is taken as a place that is not known, so no wrong size is reported for it.
        if (r.window.width && (r.window.width != job.screen.width || r.window.height != job.screen.height)) {
            line += " (NOT " + job.screen.name + ")";
        }
    }
    say(line);
}

}  // namespace rvx::window
