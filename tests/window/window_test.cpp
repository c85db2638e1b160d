// The real window on a virtual X display: a real key reaches the game, and the window shows the
// same picture, 4:3 and sharp, as a headless run of the same screen.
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
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/png_file.h"
#include "support/program.h"

namespace rvx::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool onPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string folder = rest.substr(0, colon);
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        if (!folder.empty() && ::access((fs::path(folder) / tool).c_str(), X_OK) == 0) return true;
    }
    return false;
}

struct CommandResult {
    int exitCode = -1;
    std::string output;
};

// A short command through the shell, stdout captured; `timeout` keeps a hung tool from hanging us.
CommandResult runCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen(("timeout 20 " + command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A program running beside the test, stopped and reaped when it goes out of scope.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& environment,
          const fs::path& workDir, const fs::path& log, int pipeWriteEnd = -1) {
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

// Xvfb picks a free display number itself and reports it once it accepts connections.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const fs::path& dir) {
        int ends[2];
        if (::pipe(ends) != 0) return;
        server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0",
                                                 "1280x1024x24", "-nolisten", "tcp"},
                        std::vector<std::string>{}, dir, dir / "xvfb.log", ends[1]);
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

private:
    std::optional<Child> server_;
    std::string name_;
};

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

std::optional<RgbPicture> readPng(const fs::path& path) {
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

// Source pixels whose colour at their centre in the window's 4:3 picture differs from what the
// dump's layer 0 and palette give, beyond the rounding of the filtered scaling.
struct Comparison {
    int mismatches = 0;
    std::string firstMismatches;
};

Comparison compareWithDump(const RgbPicture& shot, const std::string& dump) {
    const std::uint8_t* layer = reinterpret_cast<const std::uint8_t*>(dump.data());
    const std::uint8_t* palette = layer + ScreenBytes;
    // The largest 4:3 rectangle, centred.
    int width = shot.width, height = shot.height;
    if (width * 3 >= height * 4) {
        width = height * 4 / 3;
    } else {
        height = width * 3 / 4;
    }
    const int left = (shot.width - width) / 2, top = (shot.height - height) / 2;
    Comparison comparison;
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            const int sx = left + static_cast<int>((x + 0.5) * width / ScreenWidth);
            const int sy = top + static_cast<int>((y + 0.5) * height / ScreenHeight);
            const std::uint8_t* seen = &shot.rgb[(sy * shot.width + sx) * 3];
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

// The lines of a recording that change keys, in order.
std::vector<std::string> keyChanges(const std::string& recording) {
    std::vector<std::string> changes;
    std::size_t start = 0;
    while (start < recording.size()) {
        std::size_t end = recording.find('\n', start);
        if (end == std::string::npos) end = recording.size();
        const std::string line = recording.substr(start, end - start);
        if (line.rfind("down ", 0) == 0 || line.rfind("up ", 0) == 0) changes.push_back(line);
        start = end + 1;
    }
    return changes;
}

TEST(Window, RealKeyReachesTheGameAndTheWindowShowsTheHeadlessPicture) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "timeout"}) {
        if (onPath(tool)) continue;
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true") FAIL() << tool << " is missing; run scripts/setup.sh";
        GTEST_SKIP() << tool << " is missing (scripts/setup.sh installs it)";
    }
    const fs::path dir = scratchDir("window");

    // The screen the window should show, from a headless run of the same key test.
    writeFile(dir / "held_a.txt", "down a\nwait 2\ndump held_a.bin\n");
    const ProgramRun headless = runRotorvex({"--headless", "--key-test", "--script", "held_a.txt"}, dir);
    ASSERT_EQ(headless.exitCode, 0) << headless.errorText;
    const std::string dump = readFile(dir / "held_a.bin");
    ASSERT_EQ(dump.size(), static_cast<std::size_t>(ScreenBytes + 768));

    VirtualDisplay display(dir);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start: " << readFile(dir / "xvfb.log");
    const std::string x = "env DISPLAY=" + display.name() + " ";

    Child game({RVX_PROGRAM, "--key-test", "--record", "recorded.txt"},
               {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11"}, dir, dir / "rotorvex.log");
    ASSERT_TRUE(game.started());
    const CommandResult search = runCommand(x + "xdotool search --sync --name 'Rotorvex 2'");
    ASSERT_EQ(search.exitCode, 0) << "no window appeared: " << search.output
                                  << readFile(dir / "rotorvex.log");
    const std::string window = search.output.substr(0, search.output.find('\n'));

    // Without a window manager the keyboard follows the pointer, so it goes over the window too.
    runCommand(x + "xdotool mousemove --window " + window + " 480 360");
    runCommand(x + "xdotool windowfocus " + window);
    ASSERT_EQ(runCommand(x + "xdotool keydown a").exitCode, 0);

    // The held key shows after a few passes; under a loaded machine that can take a while.
    const auto showsTheDump = [&](const std::string& name, int width, int height) {
        const fs::path shotPath = dir / name;
        std::optional<RgbPicture> shot;
        CommandResult capture;
        Comparison comparison;
        const auto giveUp = std::chrono::steady_clock::now() + 10s;
        const auto done = [&] {
            return shot && comparison.mismatches == 0 && shot->width == width &&
                   shot->height == height;
        };
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(300ms);
            capture = runCommand(x + "import -window " + window + " " + quote(shotPath.string()));
            shot = capture.exitCode == 0 ? readPng(shotPath) : std::nullopt;
            if (shot) comparison = compareWithDump(*shot, dump);
        }
        ASSERT_TRUE(shot) << "no screenshot of the window: " << capture.output;
        EXPECT_EQ(shot->width, width) << name;
        EXPECT_EQ(shot->height, height) << name;
        EXPECT_EQ(comparison.mismatches, 0) << "pixels unlike the headless dump:"
                                            << comparison.firstMismatches << " see " << shotPath;
    };
    showsTheDump("shot.png", 960, 720);
    // A wide window letterboxes the 4:3 picture, and the picture follows the resize.
    runCommand(x + "xdotool windowsize " + window + " 1100 600");
    showsTheDump("shot_wide.png", 1100, 600);
    runCommand(x + "xdotool keyup a");

    // The release reaches a pass before the window goes.
    std::vector<std::string> changes;
    for (const auto until = std::chrono::steady_clock::now() + 10s;
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(50ms)) {
        changes = keyChanges(readFile(dir / "recorded.txt"));
        if (changes.size() >= 2) break;
    }
    EXPECT_EQ(changes, (std::vector<std::string>{"down a", "up a"}))
        << readFile(dir / "recorded.txt");

    // This xdotool can only destroy a window, not ask it to close; SDL turns SIGTERM into the
    // same quit event a window manager's close gives.
    game.terminate();
    const std::optional<int> exitCode = game.waitFor(10s);
    ASSERT_TRUE(exitCode) << "rotorvex did not end";
    EXPECT_EQ(*exitCode, 0) << readFile(dir / "rotorvex.log");
}

}  // namespace
}  // namespace rvx::test
