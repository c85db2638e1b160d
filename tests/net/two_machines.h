// Two real programs over the loopback address, host and joiner, each in a folder of its own
// with a copy of the bundled data set, the joiner optionally through a lossy relay.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/fixture_data.h"
#include "support/program.h"
#include "support/state_json.h"
#include "support/udp_relay.h"

namespace rvx::test {

namespace fs = std::filesystem;

// Every scenario's programs are given this long to end; they end in seconds.
constexpr double ProgramSeconds = 40;

inline void copyBundledData(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(RVX_TEST_DATA)) {
        if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
}

// A level of walls with a room of 2 x 3 cells in the middle, first in the directory: the
// helicopters, their bases and the goal all start in it and overlap most of the time, so flags
// are carried home and race heats decided again and again, and every one of those draws a new
// goal with the time of day.
inline void addSmallRoomLevel(const fs::path& dir) {
    BloxGrid grid{};
    grid.fill(1);
    for (int x = 39; x < 41; ++x) {
        for (int y = 23; y < 26; ++y) grid[static_cast<std::size_t>(bloxIndex(x, y))] = 0;
    }
    writeBytes(dir / "room.lvl", levelFile({chunk("NAME", text("Small room")), chunk("BLOX", bloxBytes(grid)), chunk("FEND", {})}));
    std::vector<std::string> files = {"room.lvl"};
    std::ifstream in(dir / "zarlevel.dat");
    std::string line;
    std::getline(in, line);  // the marker
    std::getline(in, line);  // the last index
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) files.push_back(line);
    }
    writeFile(dir / "zarlevel.dat", directoryText(files));
}

struct Machine {
    fs::path dir;
    std::unique_ptr<ChildProcess> process;
    std::string file(const std::string& name) const { return readFile(dir / name); }
};

// The match fields of a state capture: what both machines must hold alike.
inline std::string matchFields(const std::string& state) {
    const std::size_t from = state.find("\"players\":");
    const std::size_t to = state.find(",\"debugKeysActive\"");
    return from == std::string::npos || to == std::string::npos ? "" : state.substr(from, to - from);
}

class TwoMachines : public ::testing::Test {
protected:
    // The host's folder: the bundled data and, for the joiner not to have, the small room.
    void SetUp() override {
        host.dir = scratchDir("host");
        joiner.dir = scratchDir("joiner");
        copyBundledData(host.dir);
        copyBundledData(joiner.dir);
        addSmallRoomLevel(host.dir);
        // The walls of the small room cost no energy, and the effect draws its random numbers.
        writeFile(host.dir / "zarvo.ini", settingsText(0, 1, 1, 1, 16));
    }

    // Starts the host on a free port; its port once it says it is listening.
    int startHost(const std::string& script, const std::vector<std::string>& extra = {},
                  const std::vector<std::string>& environment = {}) {
        writeFile(host.dir / "script.txt", script);
        std::vector<std::string> args = {"--headless", "--data", ".", "--host", "0", "--script", "script.txt", "--net-log", "net.log"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<std::string> env = {"RVX_TEST_NET_LOOPBACK=1"};
        env.insert(env.end(), environment.begin(), environment.end());
        host.process = std::make_unique<ChildProcess>(args, host.dir, env);
        const std::string said = "rotorvex: hosting on UDP port ";
        if (!host.process->waitForError(said, 20)) return 0;
        // The line may come in pieces: the port is there once its line has ended.
        std::string errors;
        for (int tries = 0; tries < 200; ++tries) {
            errors = host.process->errors();
            if (errors.find('\n', errors.find(said)) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::atoi(errors.c_str() + errors.find(said) + said.size());
    }

    void startJoiner(int port, const std::string& script, const std::vector<std::string>& environment = {},
                     const std::vector<std::string>& extra = {}) {
        writeFile(joiner.dir / "script.txt", script);
        std::vector<std::string> args = {"--headless", "--data", ".", "--join", "127.0.0.1:" + std::to_string(port),
                                         "--script", "script.txt", "--net-log", "net.log"};
        args.insert(args.end(), extra.begin(), extra.end());
        joiner.process = std::make_unique<ChildProcess>(args, joiner.dir, environment);
    }

    Machine host, joiner;
};

}  // namespace rvx::test
