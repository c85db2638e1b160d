// How the window gets the game's pictures on the screen: the software path draws exactly what the
// texture path draws, a slow display never holds the game up, the window fits the desktop, and
// without a display or a window manager the player still gets what he needs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/program.h"
#include "window/window_harness.h"

namespace rvx::test {
namespace {

namespace fs = std::filesystem;

struct Size {
    int width = 0;
    int height = 0;
};

// Window sizes: a multiple of 320x240, a wide one, sizes between multiples (weights between
// whole and half steps), the largest that fits the display, and a small odd one.
const std::vector<Size> WindowSizes = {{960, 720}, {1100, 600}, {740, 555}, {1280, 960}, {333, 250}};

// The 4:3 pictures F12 writes for the key-test screen at each window size, on one renderer.
std::vector<RgbPicture> scaledShotsOf(const std::string& renderer, const fs::path& dir,
                                      const VirtualDisplay& display, std::string& why) {
    const fs::path log = dir / ("rotorvex-" + renderer + ".log");
    Child game({RVX_PROGRAM, "--renderer", renderer, "--data", "data", "--key-test"}, display.environment(), dir, log);
    GameWindow window(display);
    std::vector<RgbPicture> shots;
    if (!window.find(why)) return shots;
    // The key-test screen is up once the window is lit.
    if (!eventually(10s, [&] {
            const std::optional<RgbPicture> shot = window.shot(dir / "lit.png");
            return shot && litShare(*shot) > 0.01;
        })) {
        why = "the window stays dark";
        return shots;
    }
    const std::string marker = "(and ";
    std::size_t searchFrom = 0;
    for (const Size& size : WindowSizes) {
        window.run("xdotool windowsize " + window.id() + " " + std::to_string(size.width) + " " +
                   std::to_string(size.height));
        window.tap("F12");
        std::size_t at = std::string::npos;
        eventually(10s, [&] {
            at = readFile(log).find(marker, searchFrom);
            return at != std::string::npos && readFile(log).find(")\n", at) != std::string::npos;
        });
        const std::string text = readFile(log);
        if (at == std::string::npos) {
            why = "no screenshot at " + std::to_string(size.width) + "x" + std::to_string(size.height) + ": " + text;
            return shots;
        }
        const std::size_t end = text.find(")\n", at);
        const std::optional<RgbPicture> shot = readPng(text.substr(at + marker.size(), end - at - marker.size()));
        if (!shot) {
            why = "unreadable screenshot: " + text.substr(at, end - at);
            return shots;
        }
        shots.push_back(*shot);
        searchFrom = end;
    }
    return shots;
}

TEST(PresentPath, TheSoftwareScalerDrawsTheTexturePathsPicturePixelForPixel) {
    RVX_REQUIRE_WINDOW_TOOLS();
    const fs::path dir = scratchDir("scalers");
    copyOfBundledData(dir);
    VirtualDisplay display(dir);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start: " << readFile(dir / "xvfb.log");

    std::string why;
    const std::vector<RgbPicture> texture = scaledShotsOf("gpu", dir, display, why);
    ASSERT_EQ(texture.size(), WindowSizes.size()) << why;
    const std::vector<RgbPicture> software = scaledShotsOf("software", dir, display, why);
    ASSERT_EQ(software.size(), WindowSizes.size()) << why;

    for (std::size_t i = 0; i < WindowSizes.size(); ++i) {
        const std::string size = std::to_string(WindowSizes[i].width) + "x" + std::to_string(WindowSizes[i].height);
        ASSERT_EQ(software[i].width, texture[i].width) << size;
        ASSERT_EQ(software[i].height, texture[i].height) << size;
        long different = 0;
        std::string first;
        for (int y = 0; y < texture[i].height; ++y) {
            for (int x = 0; x < texture[i].width; ++x) {
                const std::uint8_t* a = texture[i].at(x, y);
                const std::uint8_t* b = software[i].at(x, y);
                if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
                if (different++ == 0) first = " first at (" + std::to_string(x) + "," + std::to_string(y) + ")";
            }
        }
        EXPECT_EQ(different, 0) << "pixels unlike the texture path's in a " << size << " window;" << first;
    }
}

// The times the test saw each file appear.
std::optional<std::chrono::steady_clock::time_point> appearance(const fs::path& path) {
    if (!eventually(30s, [&] { return fs::exists(path); }, 5ms)) return std::nullopt;
    return std::chrono::steady_clock::now();
}

// The pass numbers of the frames the window drew, in order, from the latency log.
std::vector<long> shownPasses(const std::string& log) {
    std::vector<long> passes;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        long pass = 0;
        if (std::sscanf(line.c_str(), "shown pass %ld at", &pass) == 1) passes.push_back(pass);
    }
    return passes;
}

TEST(PresentPath, ADisplayTooSlowForTheGameLeavesItOnItsRetraceGrid) {
    RVX_REQUIRE_WINDOW_TOOLS();
    const fs::path dir = scratchDir("slow-display");
    copyOfBundledData(dir);
    // The menu draws a new picture every pass; 210 passes are 3 s of the retrace clock.
    writeFile(dir / "menu.txt", "until title\npress enter\nuntil menu\nwait 70\nstate a.json\nwait 210\nstate b.json\n"
                                "wait 1000000\n");
    VirtualDisplay display(dir);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start: " << readFile(dir / "xvfb.log");
    std::vector<std::string> environment = display.environment();
    // Every picture takes the display 150 ms: a game that waited for it would make 7 passes a second.
    environment.push_back("RVX_TEST_PRESENT_DELAY_MS=150");
    Child game({RVX_PROGRAM, "--data", "data", "--script", "menu.txt", "--latency-log", "latency.txt"}, environment,
               dir, dir / "rotorvex.log");
    const auto first = appearance(dir / "a.json");
    ASSERT_TRUE(first) << readFile(dir / "rotorvex.log");
    const auto second = appearance(dir / "b.json");
    ASSERT_TRUE(second) << readFile(dir / "rotorvex.log");

    // On the grid the 210 passes take 3.0 s; held up by the display they would take 31 s.
    const double seconds = std::chrono::duration<double>(*second - *first).count();
    EXPECT_LT(seconds, 6.0);
    EXPECT_GT(seconds, 2.5);

    // The window showed the newest frame each time, skipping those it had no time for.
    const std::string log = readFile(dir / "latency.txt");
    EXPECT_EQ(log.rfind("# renderer software", 0), 0u) << "an emulated graphics card takes the software path:\n"
                                                       << log.substr(0, log.find('\n'));
    // The renderer's strings as the probe read them, without their line ends.
    EXPECT_EQ(log.compare(log.find('\n') + 1, 11, "shown pass "), 0) << "the first line runs on:\n"
                                                                    << log.substr(0, 200);
    const std::vector<long> passes = shownPasses(log);
    ASSERT_GE(passes.size(), 10u) << log;
    long skipped = 0;
    for (std::size_t i = 1; i < passes.size(); ++i) {
        EXPECT_GE(passes[i], passes[i - 1]) << "a frame older than the one shown came after it";
        if (passes[i] - passes[i - 1] >= 5) ++skipped;
    }
    EXPECT_GT(skipped, static_cast<long>(passes.size()) / 2) << "the window did not skip to the newest frame";
}

// Where a window is and how large, as xdotool tells it.
struct Geometry {
    int x = -1, y = -1, width = 0, height = 0;
};
Geometry geometryOf(const GameWindow& window) {
    const CommandResult result = window.run("xdotool getwindowgeometry " + window.id());
    Geometry geometry;
    const std::size_t position = result.output.find("Position: ");
    const std::size_t size = result.output.find("Geometry: ");
    if (position != std::string::npos) std::sscanf(result.output.c_str() + position, "Position: %d,%d", &geometry.x, &geometry.y);
    if (size != std::string::npos) std::sscanf(result.output.c_str() + size, "Geometry: %dx%d", &geometry.width, &geometry.height);
    return geometry;
}

// The window's geometry once it has the size, or as it is when that does not come within 5 s.
Geometry geometryOnceSized(const GameWindow& window, int width, int height) {
    Geometry geometry;
    eventually(5s, [&] {
        geometry = geometryOf(window);
        return geometry.width == width && geometry.height == height;
    });
    return geometry;
}

TEST(PresentPath, TheWindowFitsTheDesktopAndFullscreenCoversItWithoutAWindowManager) {
    RVX_REQUIRE_WINDOW_TOOLS();
    const fs::path dir = scratchDir("window-size");
    // 960x720 is the largest multiple of 320x240 a 1024x768 desktop holds; centred on either path
    // (a renderer on OpenGL makes the window anew).
    for (const std::string renderer : {"software", "gpu"}) {
        VirtualDisplay small(dir, "1024x768x24");
        ASSERT_FALSE(small.name().empty()) << "Xvfb did not start: " << readFile(dir / "xvfb.log");
        Child game({RVX_PROGRAM, "--key-test", "--renderer", renderer}, small.environment(), dir, dir / "small.log");
        GameWindow window(small);
        std::string why;
        ASSERT_TRUE(window.find(why)) << why << readFile(dir / "small.log");
        const Geometry geometry = geometryOf(window);
        EXPECT_EQ(std::vector<int>({geometry.x, geometry.y, geometry.width, geometry.height}),
                  (std::vector<int>{32, 24, 960, 720}))
            << renderer;
    }

    // The key-test screen the window should show.
    writeFile(dir / "key_test.txt", "wait 2\ndump key_test.bin\n");
    const ProgramRun headless = runRotorvex({"--headless", "--key-test", "--script", "key_test.txt"}, dir);
    ASSERT_EQ(headless.exitCode, 0) << headless.errorText;
    const std::string dump = readFile(dir / "key_test.bin");

    VirtualDisplay display(dir);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start: " << readFile(dir / "xvfb.log");
    Child game({RVX_PROGRAM, "--key-test", "--scale", "5"}, display.environment(), dir, dir / "large.log");
    GameWindow window(display);
    std::string why;
    ASSERT_TRUE(window.find(why)) << why << readFile(dir / "large.log");
    // Five times 320x240 is more than 1280x1024 holds: four it is, and the player is told.
    EXPECT_EQ(readFile(dir / "large.log"),
              "rotorvex: --scale 5 does not fit the desktop's 1280x1024; the window opens at 4 times 320x240 "
              "(1280x960)\n");
    const Geometry windowed = geometryOf(window);
    EXPECT_EQ(std::pair(windowed.width, windowed.height), std::pair(1280, 960));

    // No window manager answers a fullscreen request here: the window covers the display itself,
    // the whole picture in it.
    window.tap("F11");
    const Geometry covering = geometryOnceSized(window, 1280, 1024);
    EXPECT_EQ(std::vector<int>({covering.x, covering.y, covering.width, covering.height}),
              (std::vector<int>{0, 0, 1280, 1024}));
    std::optional<RgbPicture> screen;
    Comparison comparison;
    eventually(10s, [&] {
        const CommandResult capture = window.run("import -window root " + quote((dir / "root.png").string()));
        screen = capture.exitCode == 0 ? readPng(dir / "root.png") : std::nullopt;
        if (screen) comparison = compareWithDump(*screen, dump);
        return screen && comparison.mismatches == 0;
    }, 300ms);
    ASSERT_TRUE(screen) << "no picture of the display";
    EXPECT_EQ(comparison.mismatches, 0) << "the display does not show the whole picture:" << comparison.firstMismatches;

    window.tap("F11");
    const Geometry back = geometryOnceSized(window, 1280, 960);
    EXPECT_EQ(std::vector<int>({back.x, back.y, back.width, back.height}),
              (std::vector<int>{windowed.x, windowed.y, windowed.width, windowed.height}));
}

TEST(PresentPath, WithoutADisplayOurMessageIsTheOnlyOne) {
    struct Case {
        std::string display;  // empty: DISPLAY not set
        std::string message;
    };
    const Case cases[] = {
        {"", "rotorvex: no usable display (DISPLAY is not set); run with --headless to play without a window\n"},
        {":4711", "rotorvex: no usable display (cannot open the display :4711); run with --headless to play "
                  "without a window\n"},
    };
    for (const Case& c : cases) {
        // Nothing says where a Wayland compositor would be either.
        std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER ";
        if (!c.display.empty()) command += "DISPLAY=" + c.display + " ";
        const CommandResult run = runCommand(command + quote(RVX_PROGRAM) + " --key-test");
        EXPECT_EQ(run.exitCode, 1) << c.display;
        EXPECT_EQ(run.output, c.message) << c.display;
    }
}

}  // namespace
}  // namespace rvx::test
