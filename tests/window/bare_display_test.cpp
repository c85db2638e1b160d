// The game on a bare X server, one with no other client: such a server resets itself whenever its
// last client leaves and turns away whoever connects in that moment. The game's own renderer
// probe is such a client, just before the window opens, so every start races a reset; on a busy
// machine a start used to lose that race now and then. Several displays at once make the machine
// busy. RVX_SOAK_STARTS sets the starts per display: a few by default, many under `make soak`.
// A display that turns the game away for a moment, whatever the reason, is asked again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/program.h"
#include "window/window_harness.h"

namespace rvx::test {
namespace {

namespace fs = std::filesystem;

int startsPerDisplay() {
    const char* text = std::getenv("RVX_SOAK_STARTS");
    return text && *text ? std::max(1, std::atoi(text)) : 3;
}

TEST(BareDisplay, EveryStartOpensItsWindowThoughTheServerResetsBetweenClients) {
    RVX_REQUIRE_WINDOW_TOOLS();
    constexpr int Displays = 4;
    const int starts = startsPerDisplay();
    std::vector<fs::path> dirs;
    for (int d = 0; d < Displays; ++d) {
        dirs.push_back(scratchDir("display-" + std::to_string(d)));
        copyOfBundledData(dirs.back());
        writeFile(dirs.back() / "title.txt", "until title\nwait 5\nend\n");
    }
    std::vector<std::string> failures(Displays);
    std::vector<std::thread> workers;
    for (int d = 0; d < Displays; ++d) {
        workers.emplace_back([&, d] {
            const fs::path& dir = dirs[d];
            VirtualDisplay display(dir, "1280x1024x24", WhenIdle::resets);
            if (display.name().empty()) {
                failures[d] = "Xvfb did not start: " + readFile(dir / "xvfb.log");
                return;
            }
            for (int start = 1; start <= starts; ++start) {
                Child game({RVX_PROGRAM, "--data", "data", "--script", "title.txt"}, display.environment(), dir,
                           dir / "rotorvex.log");
                const std::optional<int> exitCode = game.waitFor(60s);
                if (exitCode != 0) {
                    failures[d] = "start " + std::to_string(start) + " of " + std::to_string(starts) + " ended " +
                                  (exitCode ? std::to_string(*exitCode) : "not") + ": " +
                                  readFile(dir / "rotorvex.log");
                    return;
                }
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    for (int d = 0; d < Displays; ++d) EXPECT_EQ(failures[d], "") << "display " << d;
}

// An X authority file of one MIT-MAGIC-COOKIE-1 for any display on any host: 16-bit big-endian
// lengths before the address, the display number, the name and the cookie.
std::string authorityOf(const std::string& cookie) {
    const auto counted = [](const std::string& field) {
        return std::string{static_cast<char>(field.size() >> 8), static_cast<char>(field.size() & 0xFF)} + field;
    };
    return std::string("\xFF\xFF", 2) + counted("") + counted("") + counted("MIT-MAGIC-COOKIE-1") + counted(cookie);
}

// A display that turns the game away at first is asked again for a moment before the game gives
// up on it. Here the display wants a cookie the game's authority file does not hold until a
// little after the start.
TEST(BareDisplay, ADisplayThatRefusesTheFirstConnectionsIsAskedAgain) {
    RVX_REQUIRE_WINDOW_TOOLS();
    const fs::path dir = scratchDir("refusing");
    copyOfBundledData(dir);
    writeFile(dir / "title.txt", "until title\nwait 5\nend\n");
    const std::string authority = authorityOf("rotorvex-cookie!");
    writeFile(dir / "server.auth", authority);
    VirtualDisplay display(dir, "640x480x24", WhenIdle::staysUp, {"-auth", (dir / "server.auth").string()});
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start: " << readFile(dir / "xvfb.log");
    std::vector<std::string> environment = display.environment();
    environment.push_back("XAUTHORITY=" + (dir / "game.auth").string());
    // No renderer probe: the window's own start is the one that is refused.
    Child game({RVX_PROGRAM, "--data", "data", "--renderer", "software", "--script", "title.txt"}, environment, dir,
               dir / "rotorvex.log");
    std::this_thread::sleep_for(500ms);
    writeFile(dir / "cookie.new", authority);
    fs::rename(dir / "cookie.new", dir / "game.auth");
    const std::optional<int> exitCode = game.waitFor(60s);
    ASSERT_TRUE(exitCode) << readFile(dir / "rotorvex.log");
    EXPECT_EQ(*exitCode, 0) << readFile(dir / "rotorvex.log");
}

}  // namespace
}  // namespace rvx::test
