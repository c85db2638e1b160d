/*
 * Measures how long a key press or release takes to change the game window, by sending fake key
 * events and reading pixels back until they differ. A run first holds the key once to learn which
 * part of the window reacts, then times presses and releases on that part alone, with the two
 * learned pictures as references. After the program has been stopped, its own log is parsed for
 * the same events, leaving out the learning press. Failures end up as text in the result, which
 * the describing function prints in place of or beside the figures.
 */
#include "window/latency_run.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#if RVX_BENCH_XTEST
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

#include "support/child_run.h"
#include "window/display.h"

namespace rvx::window {
namespace {

#if RVX_BENCH_XTEST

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
        // Only key lines fill all five fields; the renderer line stops at the number after "#" and
        // is skipped. The width 7 leaves room for the terminator in change.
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

#endif  // RVX_BENCH_XTEST

}  // namespace

// NAN marks an empty sample, so that it can't be taken for a latency of zero.
double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? NAN : sum / static_cast<double>(values.size());
}
double largest(const std::vector<double>& values) {
    return values.empty() ? NAN : *std::max_element(values.begin(), values.end());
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
    // Locals are destroyed in reverse order: the X connection closes first, then the child object
    // goes, and the server they both use stops last.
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
    // A zero width stands for no window found, so the search result needs no check of its own
    // before this.
    if (result.window.width == 0) {
        result.error = "the window did not appear (see " + dir + "/stderr.txt)";
        return result;
    }
    // Only what is on the screen can be read back: the part of the window inside it.
    const WindowPlace& place = result.window;
    // In window coordinates, since the pixels are read relative to the window. A window 960 wide
    // at x = -10 on a 1280 screen starts at 10 and is min(960, 1290) - 10 = 950 wide. One wholly
    // to the right, at x = 1300, gets min(960, -20) = -20, which the next check rejects.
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
    // Waits until the server has handled the pointer and focus requests, so that they precede the
    // first key event.
    XSync(x, False);
    const KeyCode keyA = XKeysymToKeycode(x, XK_a);
    const auto key = [&](bool down) {
        XTestFakeKeyEvent(x, keyA, down ? True : False, CurrentTime);
        // Without the flush the event could sit in Xlib's buffer through the 400 ms sleep below,
        // and the held picture would be taken before the press.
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
    // Every timed press starts from the idle picture and every release from the held one. If the
    // window did not come back to idle, or changed by itself, the first read could differ before
    // the key had any effect.
    if (changedArea(idle, idleAgain, whole).width != 0) {
        result.error = "the window did not return to its picture when a was released";
        return result;
    }
    result.area = std::to_string(area.width) + "x" + std::to_string(area.height) + " at " + std::to_string(area.x) +
                  "," + std::to_string(area.y);
    // Cut to the same area that the timing loop reads, so whole vectors can be compared directly.
    // The smaller area also means fewer pixels to fetch per read.
    const std::vector<std::uint32_t> idleArea = cut(idle, whole, area), heldArea = cut(held, whole, area);

    // From the key event to the first read that differs from the picture before it.
    long looks = 0;
    double lookingSeconds = 0;
    // Any difference from the earlier picture ends the timing, not the arrival of a particular new
    // one. The clock starts before the event is sent and is read after the pixels have come back,
    // so a result includes the read that saw the change. An empty read counts as a look but never
    // as a change. After more than a second without one, the event is counted as unseen and adds
    // no latency, whether it was a press or a release.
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
    // The fixed seed repeats the same pauses in each run, while their spread of 50 to 150 ms keeps
    // the events from falling at one fixed phase of the game's passes.
    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> pause(50, 150);
    // The child is checked only before a press, so each round also releases the key and the next
    // one starts from idle.
    for (int i = 0; i < settings.presses && child.running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        timeChange(true, result.pressMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        timeChange(false, result.releaseMs);
    }
    // The average time between reads, which bounds how finely a change can be placed: 0.5 s spent
    // over 1000 looks gives 500 microseconds. Unseen events count in both sums, the pauses in
    // neither.
    if (looks > 0) result.lookMicroseconds = 1e6 * lookingSeconds / static_cast<double>(looks);
    if (static_cast<int>(result.pressMs.size()) + result.unseen < settings.presses) {
        result.error = "the program ended during the presses (see " + dir + "/stderr.txt)";
    }

    // Closed as a player would close it, so that the log is complete.
    ::kill(child.pid(), SIGTERM);
    // Five seconds to exit by itself before it is killed; the log is read only afterwards, when
    // the program is no longer adding to it.
    const double until = bench::steadyNow() + 5;
    while (child.running() && bench::steadyNow() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    child.kill();
    if (facts.latencyLog) readLatencyLog(logPath, result);
    return result;
#endif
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
    // A run cut short still shows the presses it timed, with the reason appended.
    if (!r.error.empty()) line += "; " + r.error;
    say(line);
    // The program's own log can be missing or unusable while the outside measurement succeeded, so
    // it has its own error and its own line.
    if (r.logError.empty()) {
        say("    its own log (renderer " + r.logRenderer + "): down mean " + fixed(mean(r.logDownMs), 2) + " ms, max " + fixed(largest(r.logDownMs), 2) +
            " ms (" + std::to_string(r.logDownMs.size()) + " lines); up mean " + fixed(mean(r.logUpMs), 2) +
            " ms, max " + fixed(largest(r.logUpMs), 2) + " ms (" + std::to_string(r.logUpMs.size()) + " lines)");
    } else {
        say("    its own log: not measured: " + r.logError);
    }
}

}  // namespace rvx::window
