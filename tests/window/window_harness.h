// Running the real program in a window on a virtual X display: Xvfb, the program beside the test,
// real key events through xdotool, and pictures of the window through ImageMagick's import.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/png_file.h"
#include "support/program.h"

namespace rvx::test {

using namespace std::chrono_literals;

inline bool onPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string folder = rest.substr(0, colon);
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        if (!folder.empty() && ::access((std::filesystem::path(folder) / tool).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// The name of a tool the window tests need and this machine lacks, or nothing. In CI a missing
// tool is a failure, elsewhere a reason to skip.
inline std::optional<std::string> missingWindowTool() {
    for (const char* tool : {"Xvfb", "xdotool", "import", "timeout"}) {
        if (!onPath(tool)) return std::string(tool);
    }
    return std::nullopt;
}

inline bool inCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

#define RVX_REQUIRE_WINDOW_TOOLS()                                                             \
    do {                                                                                       \
        if (auto missing = ::rvx::test::missingWindowTool()) {                                 \
            if (::rvx::test::inCi()) FAIL() << *missing << " is missing; run scripts/setup.sh"; \
            GTEST_SKIP() << *missing << " is missing (scripts/setup.sh installs it)";           \
        }                                                                                      \
    } while (0)

struct CommandResult {
    int exitCode = -1;
    std::string output;
};

// A short command through the shell, stdout captured; `timeout` keeps a hung tool from hanging us.
inline CommandResult runCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen(("timeout 20 " + command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Polls until the condition holds or the time is up; true when it held.
inline bool eventually(std::chrono::milliseconds limit, const std::function<bool()>& condition,
                       std::chrono::milliseconds step = 50ms) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(step);
    }
}

// A program running beside the test, stopped and reaped when it goes out of scope.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& environment,
          const std::filesystem::path& workDir, const std::filesystem::path& log, int pipeWriteEnd = -1) {
        pid_ = ::fork();
        if (pid_ != 0) return;
        for (const std::string& setting : environment) ::putenv(::strdup(setting.c_str()));
        if (::chdir(workDir.c_str()) != 0) ::_exit(127);
        if (!std::freopen(log.c_str(), "w", stdout) || ::dup2(STDOUT_FILENO, STDERR_FILENO) < 0) {
            ::_exit(127);
        }
        if (!std::freopen("/dev/null", "r", stdin)) ::_exit(127);
        if (pipeWriteEnd >= 0 && pipeWriteEnd != 3) {
            ::dup2(pipeWriteEnd, 3);
            ::close(pipeWriteEnd);
        }
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (exitCode_) return;
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            if (!waitFor(5s)) {
                ::kill(pid_, SIGKILL);
                waitFor(5s);
            }
        }
    }

    bool started() const { return pid_ > 0; }
    void terminate() const { ::kill(pid_, SIGTERM); }
    // The exit code once the program has ended within the time, else nothing.
    std::optional<int> waitFor(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!exitCode_) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            } else if (done < 0 || std::chrono::steady_clock::now() > deadline) {
                break;
            } else {
                std::this_thread::sleep_for(20ms);
            }
        }
        return exitCode_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

// How a virtual display behaves when its last client leaves.
enum class WhenIdle {
    // Stays as it is, so that the tests' own short-lived tools (xdotool, import) cannot leave it
    // resetting just as the next one connects.
    staysUp,
    // Resets, as a bare X server does: whoever connects in that moment is turned away.
    resets,
};

// Xvfb picks a free display number itself and reports it once it accepts connections.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::filesystem::path& dir, const std::string& screen = "1280x1024x24",
                            WhenIdle whenIdle = WhenIdle::staysUp, const std::vector<std::string>& serverArgs = {}) {
        int ends[2];
        if (::pipe(ends) != 0) return;
        std::vector<std::string> args{"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
        if (whenIdle == WhenIdle::staysUp) args.push_back("-noreset");
        args.insert(args.end(), serverArgs.begin(), serverArgs.end());
        server_.emplace(args, std::vector<std::string>{}, dir, dir / "xvfb.log", ends[1]);
        ::close(ends[1]);
        std::string number;
        char c = 0;
        pollfd ready{ends[0], POLLIN, 0};
        while (::poll(&ready, 1, 20000) == 1 && ::read(ends[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(ends[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    const std::string& name() const { return name_; }
    // The environment a program needs to open its window here, through X11 itself.
    // Sound goes nowhere unless a test asks for it (a later SDL_AUDIODRIVER replaces this one).
    std::vector<std::string> environment() const {
        return {"DISPLAY=" + name_, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"};
    }
    // A command line that runs on this display.
    std::string command(const std::string& text) const { return "env DISPLAY=" + name_ + " " + text; }

private:
    std::optional<Child> server_;
    std::string name_;
};

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    const std::uint8_t* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

inline std::optional<RgbPicture> readPng(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    RgbPicture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return std::nullopt;
    return picture;
}

// The share of a picture's pixels that are not black.
inline double litShare(const RgbPicture& picture) {
    std::size_t lit = 0;
    for (std::size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
        if (picture.rgb[i] > 16 || picture.rgb[i + 1] > 16 || picture.rgb[i + 2] > 16) ++lit;
    }
    const std::size_t pixels = picture.rgb.size() / 3;
    return pixels ? static_cast<double>(lit) / static_cast<double>(pixels) : 0;
}

// Where the centre of screen pixel (x, y) of the 320x200 picture lands in a window picture that
// shows it in the largest centred 4:3 rectangle.
struct WindowPoint {
    int x = 0;
    int y = 0;
};
inline WindowPoint windowPointOf(const RgbPicture& shot, double x, double y) {
    int width = shot.width, height = shot.height;
    if (width * 3 >= height * 4) {
        width = height * 4 / 3;
    } else {
        height = width * 3 / 4;
    }
    const int left = (shot.width - width) / 2, top = (shot.height - height) / 2;
    return {left + static_cast<int>((x + 0.5) * width / 320), top + static_cast<int>((y + 0.5) * height / 200)};
}

// Source pixels whose colour at their centre in the window's 4:3 picture differs from what the
// dump's layer 0 and palette give, beyond the rounding of the filtered scaling.
struct Comparison {
    int mismatches = 0;
    std::string firstMismatches;
};

inline Comparison compareWithDump(const RgbPicture& shot, const std::string& dump) {
    const std::uint8_t* layer = reinterpret_cast<const std::uint8_t*>(dump.data());
    const std::uint8_t* palette = layer + ScreenBytes;
    Comparison comparison;
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            const WindowPoint point = windowPointOf(shot, x, y);
            const std::uint8_t* seen = shot.at(point.x, point.y);
            const std::uint8_t index = layer[y * ScreenWidth + x];
            bool same = true;
            for (int channel = 0; channel < 3; ++channel) {
                const int expected = expandComponent(palette[index * 3 + channel]);
                if (std::abs(seen[channel] - expected) > 1) same = false;
            }
            if (same) continue;
            if (++comparison.mismatches <= 5) {
                comparison.firstMismatches += " (" + std::to_string(x) + "," + std::to_string(y) +
                                              ") index " + std::to_string(index) + ";";
            }
        }
    }
    return comparison;
}

// The bundled data set, copied so that nothing a run writes lands in the build's, with the
// settings the game ships with, whatever a player has saved over them.
inline std::filesystem::path copyOfBundledData(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    const fs::path bundled = fs::path(RVX_PROGRAM).parent_path() / "data";
    const fs::path data = dir / "data";
    fs::create_directories(data);
    for (const fs::directory_entry& entry : fs::directory_iterator(bundled)) {
        if (entry.is_regular_file()) fs::copy_file(entry.path(), data / entry.path().filename());
    }
    writeFile(data / "zarvo.ini", "ZarvoSettings\r\n 1\r\n 0\r\n 1\r\n 1\r\n 15\r\n");
    return data;
}

// The program's window on a virtual display, found by its title; keys go to it as real X events.
class GameWindow {
public:
    explicit GameWindow(const VirtualDisplay& display) : display_(display) {}

    // Waits for the window to appear; the pointer goes over it, since without a window manager
    // the keyboard follows the pointer.
    bool find(std::string& why) {
        const CommandResult search = run("xdotool search --sync --name 'Rotorvex 2'");
        if (search.exitCode != 0) {
            why = search.output;
            return false;
        }
        id_ = search.output.substr(0, search.output.find('\n'));
        run("xdotool mousemove --window " + id_ + " 480 360");
        run("xdotool windowfocus " + id_);
        return true;
    }
    const std::string& id() const { return id_; }

    bool keyDown(const std::string& key) { return run("xdotool keydown " + key).exitCode == 0; }
    bool keyUp(const std::string& key) { return run("xdotool keyup " + key).exitCode == 0; }
    // Down, held for several frames of the game, and up again.
    bool tap(const std::string& key) {
        const bool down = keyDown(key);
        std::this_thread::sleep_for(80ms);
        return keyUp(key) && down;
    }
    // A picture of the window as the X server has it.
    std::optional<RgbPicture> shot(const std::filesystem::path& path) {
        const CommandResult capture = run("import -window " + id_ + " " + quote(path.string()));
        return capture.exitCode == 0 ? readPng(path) : std::nullopt;
    }
    CommandResult run(const std::string& command) const { return runCommand(display_.command(command)); }

private:
    const VirtualDisplay& display_;
    std::string id_;
};

}  // namespace rvx::test
