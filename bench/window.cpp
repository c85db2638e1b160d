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
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if RVX_BENCH_XTEST
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

#include "platform/platform.h"
#include "support/child_run.h"
#include "support/scene_passes.h"

namespace rvx {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// What is run, and how often.

struct Settings {
    double seconds = 10;
    int runs = 3;
    int parallel = 1;
    int gpuRuns = 1;
    int presses = 40;
    std::string only;  // runs whose names hold this text; all when empty
};

enum class Renderer { software, gpu };
const char* nameOf(Renderer renderer) { return renderer == Renderer::software ? "software" : "gpu"; }

struct Screen {
    std::string name;
    bool fullscreen = false;
    std::string xvfbScreen;  // the virtual display's one screen
    int width = 0, height = 0;
};
const Screen Windowed{"960x720", false, "1280x1024x24", 960, 720};
const Screen Fullscreen{"1280x960", true, "1280x960x24", 1280, 960};
const Screen Screens[] = {Windowed, Fullscreen};

struct Place {
    std::string script;  // in bench/scripts: it writes window.json where the measured window begins
    std::string name;
};
const Place Places[] = {{"menu_at_70hz.txt", "main menu"}, {"match_at_70hz.txt", "match"}};

// The budgets of the software path.
constexpr double PaceBudget = 70.0, PaceTolerance = 0.5;
double cpuBudgetOf(const Screen& screen) { return screen.fullscreen ? 25.0 : 15.0; }
constexpr double MemoryBudgetMB = 40;
constexpr double LatencyMeanBudgetMs = 20, LatencyMaxBudgetMs = 30;

std::mutex outputLock;
void say(const std::string& line) {
    std::lock_guard<std::mutex> hold(outputLock);
    std::cout << line << std::endl;
}

std::string fixed(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---------------------------------------------------------------------------------------------
// The program under measurement: which of the window's options it has already.

struct ProgramFacts {
    std::string missing;  // why nothing can be run at all
    bool renderer = false;
    bool latencyLog = false;
};

ProgramFacts readProgramFacts() {
    ProgramFacts facts;
    if (bench::bundledDataDir().empty()) {
        facts.missing = "the bundled data set is not built";
        return facts;
    }
    const std::string dir = bench::scratchDir("window-help");
    bench::ChildRun child({bench::programPath(), "--help"}, dir);
    if (!child.started() || child.wait().exitCode != 0) {
        facts.missing = "rotorvex --help failed (see " + dir + "/stderr.txt)";
        return facts;
    }
    const std::string usage = readText(dir + "/stdout.txt");
    facts.renderer = usage.find("--renderer") != std::string::npos;
    facts.latencyLog = usage.find("--latency-log") != std::string::npos;
    return facts;
}

std::string toolOnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const fs::path candidate = fs::path(folder.empty() ? "." : folder) / tool;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// A virtual display of its own for each run: Xvfb picks a free display number and writes it to
// the descriptor it is given once it accepts connections.

class VirtualDisplay {
public:
    VirtualDisplay(const std::string& xvfb, const std::string& screen, const std::string& dir) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        const std::vector<std::string> argv{xvfb, "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        const std::string log = dir + "/xvfb.log";
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls from here to the exec: other threads may hold locks.
            const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int nullFd = ::open("/dev/null", O_RDONLY);
            if (logFd < 0 || nullFd < 0) ::_exit(127);
            ::dup2(nullFd, STDIN_FILENO);
            ::dup2(logFd, STDOUT_FILENO);
            ::dup2(logFd, STDERR_FILENO);
            if (ends[1] == 3) {
                ::fcntl(3, F_SETFD, 0);
            } else {
                ::dup2(ends[1], 3);
            }
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(ends[1]);
        std::string number;
        char c = 0;
        pollfd ready{ends[0], POLLIN, 0};
        while (pid_ > 0 && ::poll(&ready, 1, 20000) == 1 && ::read(ends[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(ends[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 250; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) != 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

    const std::string& name() const { return name_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// The window's program on a display: the environment through env, which execs the program in
// the same process, so that the child's /proc entries are the program's own.
std::vector<std::string> windowedCommand(const VirtualDisplay& display, const ProgramFacts& facts, Renderer renderer,
                                         const Screen& screen) {
    std::vector<std::string> argv{"/usr/bin/env", "DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11",
                                  bench::programPath()};
    if (facts.renderer) {
        argv.push_back("--renderer");
        argv.push_back(nameOf(renderer));
    }
    argv.push_back("--data");
    argv.push_back(bench::bundledDataDir());
    if (screen.fullscreen) {
        argv.push_back("--fullscreen");
    } else {
        argv.push_back("--scale");
        argv.push_back("3");
    }
    return argv;
}

// ---------------------------------------------------------------------------------------------
// The X side: finding the program's window, reading its pixels, pressing its keys.

// Where a window is on its screen, as the X server has it; 0 by 0 when unknown.
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    int screenWidth = 0, screenHeight = 0;

    bool onScreen() const { return x >= 0 && y >= 0 && x + width <= screenWidth && y + height <= screenHeight; }
    std::string text() const {
        if (width == 0) return "unknown";
        std::string t = std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" +
                        std::to_string(y);
        if (!onScreen()) {
            t += " (off the edge of the " + std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + " screen)";
        }
        return t;
    }
};

#if RVX_BENCH_XTEST

// A request that fails (a window gone, not yet mapped) returns nothing instead of ending us.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

class XConnection {
public:
    explicit XConnection(const std::string& name) : display_(XOpenDisplay(name.c_str())) {}
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    ~XConnection() {
        if (display_) XCloseDisplay(display_);
    }
    Display* get() const { return display_; }

private:
    Display* display_;
};

// The program's top-level window, once it is mapped (without a window manager it is a child of
// the root), or 0 when it did not appear in time.
Window findGameWindow(Display* display, double timeoutSeconds) {
    const double until = bench::steadyNow() + timeoutSeconds;
    while (bench::steadyNow() < until) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                if (XFetchName(display, children[i], &name) && name) {
                    XWindowAttributes attributes{};
                    if (std::strncmp(name, "Rotorvex 2", 10) == 0 && XGetWindowAttributes(display, children[i], &attributes) &&
                        attributes.map_state == IsViewable) {
                        found = children[i];
                    }
                    XFree(name);
                }
            }
            if (children) XFree(children);
        }
        if (found) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

WindowPlace placeOf(Display* display, Window window) {
    XWindowAttributes attributes{};
    Window child = 0;
    int x = 0, y = 0;
    if (!window || !XGetWindowAttributes(display, window, &attributes) ||
        !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child)) {
        return {};
    }
    return {x, y, attributes.width, attributes.height, DisplayWidth(display, DefaultScreen(display)),
            DisplayHeight(display, DefaultScreen(display))};
}

WindowPlace windowPlaceOn(const std::string& displayName) {
    XConnection connection(displayName);
    if (!connection.get()) return {};
    return placeOf(connection.get(), findGameWindow(connection.get(), 5));
}

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

// The pixels of an area of the window, one 32-bit word each; empty when they cannot be read.
std::vector<std::uint32_t> pixelsOf(Display* display, Window window, const Area& area) {
    XImage* image = XGetImage(display, window, area.x, area.y, static_cast<unsigned>(area.width),
                              static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    std::vector<std::uint32_t> pixels;
    if (!image) return pixels;
    pixels.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
    for (int y = 0; y < area.height; ++y) {
        std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(area.width);
        if (image->bits_per_pixel == 32) {
            std::memcpy(row, image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line,
                        static_cast<std::size_t>(area.width) * 4);
        } else {
            for (int x = 0; x < area.width; ++x) row[x] = static_cast<std::uint32_t>(XGetPixel(image, x, y));
        }
    }
    XDestroyImage(image);
    return pixels;
}

// The smallest area holding every pixel that differs between two pictures of the same area.
Area changedArea(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, const Area& within) {
    int left = within.width, right = -1, top = within.height, bottom = -1;
    for (int y = 0; y < within.height; ++y) {
        for (int x = 0; x < within.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(within.width) + static_cast<std::size_t>(x);
            if (a[i] == b[i]) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    return {within.x + left, within.y + top, right - left + 1, bottom - top + 1};
}

std::vector<std::uint32_t> cut(const std::vector<std::uint32_t>& picture, const Area& whole, const Area& part) {
    std::vector<std::uint32_t> out;
    for (int y = part.y; y < part.y + part.height; ++y) {
        const auto row = picture.begin() + static_cast<std::ptrdiff_t>(y - whole.y) * whole.width + (part.x - whole.x);
        out.insert(out.end(), row, row + part.width);
    }
    return out;
}

#endif  // RVX_BENCH_XTEST

// ---------------------------------------------------------------------------------------------
// A paced run: the program in the main menu or a match for the measured window, headless with
// real-time pacing (the baseline) or in a window.

struct PacedJob {
    bool headless = false;
    Renderer renderer = Renderer::software;
    Screen screen;
    Place place;
    int run = 0;

    std::string key() const {
        return (headless ? std::string("headless") : std::string(nameOf(renderer)) + " " + screen.name) + " " + place.name;
    }
};

struct PacedResult {
    std::string error;
    // From the two captures' modification times: the kernel's tick (4 ms here) at most off at
    // each end. When this program was told of them (inotify) beside it: as exact, unless this
    // program's thread itself waited for a CPU on a busy machine.
    double passesPerSecond = NAN;
    double passesPerSecondWoken = NAN;
    double cpuPercent = NAN, cpuPercentTicks = NAN, serverCpuPercent = NAN;
    double cpuWaitMs = NAN;  // the longest any of its threads waited for a CPU in the window, in all
    double peakMB = NAN, residentMB = NAN;
    WindowPlace window;
    // From the program's --latency-log: the frames the window showed of the measured passes.
    double shownPerSecond = NAN;
    double longestGapMs = NAN;     // between two frames shown
    long unshownPasses = -1;       // passes whose frames never reached the window
    double unshownFraction = NAN;  // of the measured passes
};

long measuredPasses(const Settings& settings) { return std::lround(settings.seconds * RetraceHz); }

// The script of bench/scripts up to the start of its measured window, then the two captures.
std::string pacedScript(const Place& place, long passes) {
    std::istringstream in(readText(bench::scriptPath(place.script)));
    std::string script, line;
    while (std::getline(in, line) && line != "state window.json") script += line + "\n";
    return script + "state begin.json\nwait " + std::to_string(passes) + "\nstate end.json\nwait 1000000\n";
}

// Tells the moment the program closes a capture it wrote in its folder: the CPU is read then.
class CaptureWatch {
public:
    explicit CaptureWatch(const std::string& dir) : fd_(::inotify_init1(IN_CLOEXEC)) {
        if (fd_ >= 0) ::inotify_add_watch(fd_, dir.c_str(), IN_CLOSE_WRITE);
    }
    CaptureWatch(const CaptureWatch&) = delete;
    CaptureWatch& operator=(const CaptureWatch&) = delete;
    ~CaptureWatch() {
        if (fd_ >= 0) ::close(fd_);
    }

    // The steady clock when `name` was closed after writing, or nothing when the child ended or
    // the time ran out first.
    std::optional<double> waitFor(const std::string& name, bench::ChildRun& child, double timeoutSeconds) {
        const double until = bench::steadyNow() + timeoutSeconds;
        alignas(inotify_event) char buffer[4096];
        while (fd_ >= 0 && bench::steadyNow() < until && child.running()) {
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, 100) != 1) continue;
            const double t = bench::steadyNow();
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; got > 0 && at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && name == event->name) return t;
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
    return static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) * 1e-9;
}

// The time each thread of a process has waited for a CPU while it could run, in seconds (the
// second field of /proc/<pid>/task/<tid>/schedstat): where a run lost passes, this tells a busy
// machine from a program that held itself up.
std::map<std::string, double> cpuWaitsOf(pid_t pid) {
    std::map<std::string, double> waits;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        double running = 0, waiting = 0;
        if (in >> running >> waiting) waits[task.path().filename().string()] = waiting * 1e-9;
    }
    return waits;
}

// The longest a single thread waited over the window, from two readings.
double longestCpuWait(const std::map<std::string, double>& before, const std::map<std::string, double>& after) {
    double longest = 0;
    for (const auto& [thread, waited] : after) {
        const auto it = before.find(thread);
        longest = std::max(longest, waited - (it == before.end() ? 0 : it->second));
    }
    return longest;
}

// The pass a state capture was taken at, or -1.
long passOfCapture(const std::string& path) {
    const std::string text = readText(path);
    const std::size_t at = text.find("\"pass\":");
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
        if (!std::isnan(previous)) longest = std::max(longest, at - previous);
        previous = at;
        passes.push_back(pass);
    }
    if (passes.empty() || first < 0) return;
    std::sort(passes.begin(), passes.end());
    const long distinct = std::unique(passes.begin(), passes.end()) - passes.begin();
    result.shownPerSecond = static_cast<double>(distinct) / seconds;
    result.longestGapMs = longest;
    result.unshownPasses = (end - first) - distinct;
    result.unshownFraction = static_cast<double>(result.unshownPasses) / static_cast<double>(end - first);
}

PacedResult runPaced(const PacedJob& job, const Settings& settings, const ProgramFacts& facts, const std::string& xvfb) {
    PacedResult result;
    std::string label = job.key();
    std::replace(label.begin(), label.end(), ' ', '-');
    const std::string dir = bench::scratchDir("window-" + label + "-" + std::to_string(job.run + 1));
    const long passes = measuredPasses(settings);
    const std::string script = dir + "/script.txt";
    std::ofstream(script) << pacedScript(job.place, passes);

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
    const std::optional<double> t1 = watch.waitFor("end.json", child, 3 * settings.seconds + 60);
    if (!t1) {
        result.error = "the run ended or stalled inside its measured window (see " + dir + "/stderr.txt)";
        return result;
    }
    const double cpu1 = child.cpuSecondsSoFar(), ticks1 = child.ticksCpuSeconds();
    const double server1 = display ? bench::cpuSecondsOf(display->pid()) : 0;
    result.cpuWaitMs = 1000 * longestCpuWait(waits0, cpuWaitsOf(child.pid()));
    const double window = *t1 - *t0;
    result.peakMB = static_cast<double>(child.peakKilobytesSoFar()) / 1024;
    result.residentMB = static_cast<double>(bench::statusKilobytesOf(child.pid(), "VmRSS")) / 1024;
#if RVX_BENCH_XTEST
    if (display) result.window = windowPlaceOn(display->name());
#endif
    child.kill();

    const std::optional<double> begun = modifiedAt(dir + "/begin.json"), ended = modifiedAt(dir + "/end.json");
    result.passesPerSecondWoken = static_cast<double>(passes) / window;
    result.passesPerSecond = begun && ended && *ended > *begun ? static_cast<double>(passes) / (*ended - *begun)
                                                               : result.passesPerSecondWoken;
    result.cpuPercent = 100 * (cpu1 - cpu0) / window;
    result.cpuPercentTicks = 100 * (ticks1 - ticks0) / window;
    if (display) result.serverCpuPercent = 100 * (server1 - server0) / window;
    if (display && facts.latencyLog) {
        const long first = passOfCapture(dir + "/begin.json");
        readShownFrames(dir + "/latency.txt", first, first + passes, window, result);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// A latency run: --key-test in a window, the key `a` pressed and released from outside.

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

double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? NAN : sum / static_cast<double>(values.size());
}
double largest(const std::vector<double>& values) {
    return values.empty() ? NAN : *std::max_element(values.begin(), values.end());
}

// Lines of --latency-log: "down|up CODE at T_MS shown S_MS latency L_MS" for the keys, beside
// "# renderer NAME" at the top and a line for each frame shown.
void readLatencyLog(const std::string& path, LatencyResult& result) {
    std::ifstream in(path);
    if (!in) {
        result.logError = "the program wrote no latency log";
        return;
    }
    std::string line;
    bool firstDown = true, firstUp = true;
    while (std::getline(in, line)) {
        if (line.rfind("# renderer ", 0) == 0) result.logRenderer = line.substr(11);
        char change[8] = {};
        int code = 0;
        double at = 0, shown = 0, latency = 0;
        if (std::sscanf(line.c_str(), "%7s %d at %lf shown %lf latency %lf", change, &code, &at, &shown, &latency) != 5) {
            continue;
        }
        // The first press and release found where the picture changes; the rest are the timed ones.
        const bool down = std::strcmp(change, "down") == 0;
        bool& first = down ? firstDown : firstUp;
        if (first) {
            first = false;
            continue;
        }
        (down ? result.logDownMs : result.logUpMs).push_back(latency);
    }
    if (result.logDownMs.empty()) result.logError = "the latency log has no key presses";
}

LatencyResult runLatency(const LatencyJob& job, const Settings& settings, const ProgramFacts& facts, const std::string& xvfb) {
    LatencyResult result;
#if !RVX_BENCH_XTEST
    (void)job, (void)settings, (void)facts, (void)xvfb;
    result.error = "built without libXtst and libX11 (scripts/setup.sh installs libxtst-dev)";
    result.logError = result.error;
    return result;
#else
    const std::string dir =
        bench::scratchDir(std::string("window-latency-") + nameOf(job.renderer) + "-" + job.screen.name);
    VirtualDisplay display(xvfb, job.screen.xvfbScreen, dir);
    if (display.name().empty()) {
        result.error = "Xvfb did not start (see " + dir + "/xvfb.log)";
        return result;
    }
    std::vector<std::string> argv = windowedCommand(display, facts, job.renderer, job.screen);
    argv.push_back("--key-test");
    const std::string logPath = dir + "/latency.txt";
    if (facts.latencyLog) {
        argv.push_back("--latency-log");
        argv.push_back(logPath);
    } else {
        result.logError = "rotorvex has no --latency-log yet";
    }
    bench::ChildRun child(argv, dir);
    XConnection connection(display.name());
    Display* x = connection.get();
    if (!x) {
        result.error = "cannot open the virtual display";
        return result;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(x, &eventBase, &errorBase, &major, &minor)) {
        result.error = "the X server has no XTEST";
        return result;
    }
    // A second and a half to settle once a window is up: the first one may give way to another
    // (as in fullscreen), or change its size.
    Window window = findGameWindow(x, 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    if (window) window = findGameWindow(x, 5);
    result.window = placeOf(x, window);
    if (result.window.width == 0) {
        result.error = "the window did not appear (see " + dir + "/stderr.txt)";
        return result;
    }
    // Only what is on the screen can be read back: the part of the window inside it.
    const WindowPlace& place = result.window;
    const Area whole{std::max(0, -place.x), std::max(0, -place.y),
                     std::min(place.width, place.screenWidth - place.x) - std::max(0, -place.x),
                     std::min(place.height, place.screenHeight - place.y) - std::max(0, -place.y)};
    if (whole.width <= 0 || whole.height <= 0) {
        result.error = "the window is off the screen: " + place.text();
        return result;
    }
    // Without a window manager the keyboard follows the pointer; the focus is set as well.
    XWarpPointer(x, None, window, 0, 0, 0, 0, whole.x + whole.width / 2, whole.y + whole.height / 2);
    XSetInputFocus(x, window, RevertToPointerRoot, CurrentTime);
    XSync(x, False);
    const KeyCode keyA = XKeysymToKeycode(x, XK_a);
    const auto key = [&](bool down) {
        XTestFakeKeyEvent(x, keyA, down ? True : False, CurrentTime);
        XFlush(x);
    };

    // Where holding `a` changes the key test's picture: the window before, while and after.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::vector<std::uint32_t> idle = pixelsOf(x, window, whole);
    key(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const std::vector<std::uint32_t> held = pixelsOf(x, window, whole);
    key(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const std::vector<std::uint32_t> idleAgain = pixelsOf(x, window, whole);
    if (idle.empty() || held.empty() || idleAgain.empty()) {
        result.error = "cannot read the window's pixels";
        return result;
    }
    const Area area = changedArea(idle, held, whole);
    if (area.width == 0) {
        result.error = "holding a changed nothing in the window";
        return result;
    }
    if (changedArea(idle, idleAgain, whole).width != 0) {
        result.error = "the window did not return to its picture when a was released";
        return result;
    }
    result.area = std::to_string(area.width) + "x" + std::to_string(area.height) + " at " + std::to_string(area.x) +
                  "," + std::to_string(area.y);
    const std::vector<std::uint32_t> idleArea = cut(idle, whole, area), heldArea = cut(held, whole, area);

    // From the key event to the first read that differs from the picture before it.
    long looks = 0;
    double lookingSeconds = 0;
    const auto timeChange = [&](bool down, std::vector<double>& into) {
        const std::vector<std::uint32_t>& before = down ? idleArea : heldArea;
        const double t0 = bench::steadyNow();
        key(down);
        for (;;) {
            const std::vector<std::uint32_t> now = pixelsOf(x, window, area);
            const double t = bench::steadyNow();
            ++looks;
            if (!now.empty() && now != before) {
                into.push_back(1000 * (t - t0));
                lookingSeconds += t - t0;
                return;
            }
            if (t - t0 > 1) {
                ++result.unseen;
                lookingSeconds += t - t0;
                return;
            }
        }
    };
    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> pause(50, 150);
    for (int i = 0; i < settings.presses && child.running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        timeChange(true, result.pressMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        timeChange(false, result.releaseMs);
    }
    if (looks > 0) result.lookMicroseconds = 1e6 * lookingSeconds / static_cast<double>(looks);
    if (static_cast<int>(result.pressMs.size()) + result.unseen < settings.presses) {
        result.error = "the program ended during the presses (see " + dir + "/stderr.txt)";
    }

    // Closed as a player would close it, so that the log is complete.
    ::kill(child.pid(), SIGTERM);
    const double until = bench::steadyNow() + 5;
    while (child.running() && bench::steadyNow() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    child.kill();
    if (facts.latencyLog) readLatencyLog(logPath, result);
    return result;
#endif
}

// ---------------------------------------------------------------------------------------------
// Figures: the median, smallest and largest of a figure's runs, and the report's rows.

struct Values {
    std::vector<double> values;
    std::string missing;  // why there are none

    void add(double value) {
        if (!std::isnan(value)) values.push_back(value);
    }
    bool empty() const { return values.empty(); }
    double median() const {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n == 0 ? NAN : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double minimum() const { return values.empty() ? NAN : *std::min_element(values.begin(), values.end()); }
    double maximum() const { return values.empty() ? NAN : *std::max_element(values.begin(), values.end()); }
};

struct Row {
    std::string figure, value, baseline, ratio = "-", budget = "-", verdict = "-";
};

// A value in its unit: `digits` decimals, or where that is -1, two under 10 and one above.
std::string unitText(double value, const std::string& unit, int digits = -1) {
    return fixed(value, digits >= 0 ? digits : value < 10 ? 2 : 1) + (unit.empty() || unit[0] == '%' ? "" : " ") + unit;
}

// "median unit (min a, max b, n runs)".
std::string spreadText(const Values& v, const std::string& unit, int digits = -1) {
    if (v.empty()) return "not measured: " + (v.missing.empty() ? std::string("no value") : v.missing);
    if (v.values.size() == 1) return unitText(v.median(), unit, digits) + " (1 run)";
    const std::string shortUnit = unit.substr(0, unit.find(' '));
    return unitText(v.median(), unit, digits) + " (min " + unitText(v.minimum(), shortUnit, digits) + ", max " +
           unitText(v.maximum(), shortUnit, digits) + ", " + std::to_string(v.values.size()) + " runs)";
}

std::string baselineText(const std::string& title, const Values& v, const std::string& unit) {
    if (v.empty()) return title + ": not measured: " + (v.missing.empty() ? std::string("no value") : v.missing);
    const int digits = unit == "/s" ? 2 : -1;
    return title + ": " + unitText(v.median(), unit, digits) + " (min " + unitText(v.minimum(), unit, digits) + ")";
}

// The ratio of the minimums, the medians' beside it.
std::string ratioText(const Values& subject, const Values& baseline) {
    if (subject.empty() || baseline.empty()) return "-";
    return fixed(subject.minimum() / baseline.minimum(), 2) + " (medians " +
           fixed(subject.median() / baseline.median(), 2) + ")";
}

std::string verdictOf(bool known, bool kept) { return !known ? "unknown" : kept ? "kept" : "MISSED"; }

// What a figure must say when its window was not the size it is named for (a fullscreen that did
// not take): its budget cannot be judged on it.
std::string wrongSizeNote(const WindowPlace& window, const Screen& screen) {
    if (window.width == 0 || (window.width == screen.width && window.height == screen.height)) return {};
    return " - but the window was " + std::to_string(window.width) + "x" + std::to_string(window.height) + ", not " +
           screen.name;
}

// A window that hangs off the edge of the screen, said beside the figure (its budget stands).
std::string offScreenNote(const WindowPlace& window) {
    return window.width == 0 || window.onScreen() ? std::string() : " - the window hung off the screen: " + window.text();
}

// ---------------------------------------------------------------------------------------------
// Running everything.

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
        if (r.window.width && (r.window.width != job.screen.width || r.window.height != job.screen.height)) {
            line += " (NOT " + job.screen.name + ")";
        }
    }
    say(line);
}

void describeLatency(const LatencyJob& job, const LatencyResult& r) {
    std::string line = std::string("  latency, ") + nameOf(job.renderer) + " " + job.screen.name + ": ";
    if (r.pressMs.empty()) {
        say(line + "not measured: " + r.error + "; window " + r.window.text());
        return;
    }
    line += "press mean " + fixed(mean(r.pressMs), 2) + " ms, max " + fixed(largest(r.pressMs), 2) + " ms (" +
            std::to_string(r.pressMs.size()) + "); release mean " + fixed(mean(r.releaseMs), 2) + " ms, max " +
            fixed(largest(r.releaseMs), 2) + " ms (" + std::to_string(r.releaseMs.size()) + "); " +
            std::to_string(r.unseen) + " unseen; area " + r.area + ", a read every " + fixed(r.lookMicroseconds, 0) +
            " us; window " + r.window.text();
    if (!r.error.empty()) line += "; " + r.error;
    say(line);
    if (r.logError.empty()) {
        say("    its own log (renderer " + r.logRenderer + "): down mean " + fixed(mean(r.logDownMs), 2) + " ms, max " + fixed(largest(r.logDownMs), 2) +
            " ms (" + std::to_string(r.logDownMs.size()) + " lines); up mean " + fixed(mean(r.logUpMs), 2) +
            " ms, max " + fixed(largest(r.logUpMs), 2) + " ms (" + std::to_string(r.logUpMs.size()) + " lines)");
    } else {
        say("    its own log: not measured: " + r.logError);
    }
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

// The values of one figure over the runs of one key.
Values valuesOf(const PacedRuns& paced, const std::string& key, double PacedResult::*field, const std::string& notRun) {
    Values v;
    for (const auto& [job, result] : paced) {
        if (job.key() != key) continue;
        if (result.error.empty()) {
            v.add(result.*field);
        } else if (v.missing.empty()) {
            v.missing = result.error;
        }
    }
    if (v.empty() && v.missing.empty()) v.missing = notRun;
    return v;
}

// The paced figures of every path, screen and place, and the budgets of the software path: the
// pace in its band in every run, CPU and memory on the median.
struct PacedFigure {
    std::string title, unit, baselineUnit;
    double PacedResult::*field;
    std::function<std::string(const Screen&)> budget;  // none when empty
    std::function<bool(const Values&, const Screen&)> kept;
};

std::vector<Row> pacedRows(const PacedRuns& paced, const Absence& absence, const std::string& headlessNotRun) {
    const std::vector<PacedFigure> figures{
        {"passes a second in the window", "/s", "/s", &PacedResult::passesPerSecond,
         [](const Screen&) { return fixed(PaceBudget, 1) + " +- " + fixed(PaceTolerance, 1) + " /s, every run"; },
         [](const Values& v, const Screen&) {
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
                const std::string key = std::string(nameOf(renderer)) + " " + screen.name + " " + place.name;
                const std::string headlessKey = "headless " + place.name;
                std::string wrongSize, offScreen;
                for (const auto& [job, result] : paced) {
                    if (job.key() != key || !result.error.empty()) continue;
                    if (wrongSize.empty()) wrongSize = wrongSizeNote(result.window, screen);
                    if (offScreen.empty()) offScreen = offScreenNote(result.window);
                }
                for (const PacedFigure& figure : figures) {
                    const bool shown = figure.field == &PacedResult::shownPerSecond;
                    Values subject = valuesOf(paced, key, figure.field, absence.of(renderer));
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
                        const Values resident = valuesOf(paced, key, &PacedResult::residentMB, absence.of(renderer));
                        if (!resident.empty()) row.value += "; VmRSS " + unitText(resident.median(), "MB");
                    }
                    if (shown && !subject.empty()) {
                        const Values gap = valuesOf(paced, key, &PacedResult::longestGapMs, "");
                        const Values unshown = valuesOf(paced, key, &PacedResult::unshownFraction, "");
                        row.value += "; " + fixed(100 * unshown.maximum(), 1) + "% of the passes never shown, " +
                                     "longest gap between two frames " + fixed(gap.maximum(), 1) + " ms (the worst run)";
                    }
                    row.value += wrongSize + offScreen;
                    row.ratio = ratioText(subject, baseline);
                    if (renderer == Renderer::software && figure.budget) {
                        row.budget = figure.budget(screen);
                        row.verdict = verdictOf(!subject.empty() && wrongSize.empty(), figure.kept(subject, screen));
                    }
                    rows.push_back(row);
                }
            }
        }
    }
    return rows;
}

// The mean and the largest delay of each path and screen, the program's own log beside them.
std::vector<Row> latencyRows(const std::vector<LatencyJob>& jobs, const std::vector<LatencyResult>& results,
                             const Absence& absence) {
    std::vector<Row> rows;
    for (const Renderer renderer : {Renderer::software, Renderer::gpu}) {
        for (const Screen& screen : Screens) {
            const LatencyResult* r = nullptr;
            for (std::size_t i = 0; i < jobs.size(); ++i) {
                if (jobs[i].renderer == renderer && jobs[i].screen.name == screen.name) r = &results[i];
            }
            for (const bool isMean : {true, false}) {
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
                    if (!r->logError.empty()) {
                        row.baseline = logTitle + ": not measured: " + r->logError;
                    } else {
                        row.baseline = logTitle + ": " + fixed(of(r->logDownMs), 2) + " ms (" +
                                       std::to_string(r->logDownMs.size()) + " lines)";
                        if (!r->pressMs.empty()) row.ratio = fixed(of(r->pressMs) / of(r->logDownMs), 2);
                    }
                }
                if (renderer == Renderer::software) {
                    const double budget = isMean ? LatencyMeanBudgetMs : LatencyMaxBudgetMs;
                    row.budget = "<= " + fixed(budget, 0) + " ms";
                    const bool known = r && !r->pressMs.empty() && r->unseen == 0 && wrongSizeNote(r->window, screen).empty();
                    row.verdict = verdictOf(known, known && of(r->pressMs) <= budget);
                }
                rows.push_back(row);
            }
        }
    }
    return rows;
}

int runBench(int argc, char** argv) {
    const std::optional<Settings> read = readSettings(argc, argv);
    if (!read) return 2;
    const Settings& settings = *read;
#if RVX_BENCH_XTEST
    XInitThreads();
    XSetErrorHandler(ignoreXError);
#endif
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
}  // namespace rvx

int main(int argc, char** argv) { return rvx::runBench(argc, argv); }
