// The game on a bare X server, one with no other client: such a server resets itself whenever its
// last client leaves and turns away whoever connects in that moment. The game's own renderer
// probe is such a client, just before the window opens, so every start races a reset; on a busy
// machine a start used to lose that race now and then. Several displays at once make the machine
// busy. RVX_SOAK_STARTS sets the starts per display: a few by default, many under `make soak`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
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

}  // namespace
}  // namespace rvx::test
