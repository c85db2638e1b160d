// How long a joiner waits for its first frame: from the start of `rotorvex --join` to its first
// pass of scene play, the host already waiting in "New Game". By match code through the real
// match server across a test internet of network namespaces (two homes behind NATs with a home
// router's firewall): direct between two cone NATs, relayed between two symmetric ones. The
// baseline is the same by address on the loopback address, with no server: the program's own
// start-up, the connect and the match's set-up. Needs root (namespaces); says so otherwise.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/child_process.h"
#include "../tests/support/test_internet.h"

namespace rvx::test {
namespace {

namespace fs = std::filesystem;

constexpr int Trials = 7;
constexpr const char* ServerAddress = "203.0.113.1";
const std::string HostScript = "until title\npress enter\nuntil menu\nwait 2\npress enter\nuntil play\nwait 20\nend\n";
const std::string JoinerScript = "until title\npress enter\nuntil play\nstate first.json\nwait 10\n";

using Clock = std::chrono::steady_clock;

void copyData(const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(RVX_BENCH_DATA_DIR)) {
        if (entry.is_regular_file()) fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
}

std::string valueAfter(const std::string& text, const std::string& key, std::size_t length) {
    const std::size_t at = text.find(key);
    return at == std::string::npos ? "" : text.substr(at + key.size(), length);
}

struct Join {
    double connected = -1;   // to "rotorvex: connected" on its standard error (by code only)
    double firstFrame = -1;  // to its first pass of scene play
};

// One join; a time that did not come stays negative.
Join oneJoin(const fs::path& dir, const std::vector<std::string>& hostArgs, const std::string& hostSpace,
               const std::string& joinWith, const std::vector<std::string>& joinExtra, const std::string& joinerSpace) {
    const fs::path hostDir = dir / "host", joinerDir = dir / "joiner";
    copyData(hostDir);
    copyData(joinerDir);
    // What the last join left would be read as this one's.
    fs::remove(joinerDir / "first.json");
    fs::remove(joinerDir / "stderr.txt");
    writeFile(hostDir / "script.txt", HostScript);
    writeFile(joinerDir / "script.txt", JoinerScript);
    std::vector<std::string> args = {"--headless", "--data", ".", "--script", "script.txt"};
    args.insert(args.end(), hostArgs.begin(), hostArgs.end());
    ChildProcess host(RVX_BENCH_PROGRAM, args, hostDir, {}, hostSpace);
    const bool byCode = joinWith.empty();
    const std::string said = byCode ? "rotorvex: match code " : "rotorvex: hosting on UDP port ";
    if (!host.waitForError(said, 20)) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // into its waiting screen
    const std::string errors = host.errors();
    const std::string target = byCode ? valueAfter(errors, said, 9) : joinWith + ":" + valueAfter(errors, said, 5);
    std::vector<std::string> join = {"--headless", "--data", ".", "--script", "script.txt", "--join", target};
    join.insert(join.end(), joinExtra.begin(), joinExtra.end());
    const auto start = Clock::now();
    ChildProcess joiner(RVX_BENCH_PROGRAM, join, joinerDir, {}, joinerSpace);
    Join times;
    const auto since = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    while (Clock::now() - start < std::chrono::seconds(20) && times.firstFrame < 0 && joiner.running()) {
        if (times.connected < 0 && joiner.errors().find("rotorvex: connected ") != std::string::npos) times.connected = since();
        if (fs::exists(joinerDir / "first.json")) times.firstFrame = since();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return times;
}

void report(const std::string& what, std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    const std::size_t failed = static_cast<std::size_t>(std::count_if(seconds.begin(), seconds.end(), [](double s) { return s < 0; }));
    seconds.erase(seconds.begin(), seconds.begin() + static_cast<std::ptrdiff_t>(failed));
    if (seconds.empty()) {
        std::printf("%-58s none came (%zu tries)\n", what.c_str(), failed);
        std::fflush(stdout);
        return;
    }
    std::printf("%-58s median %6.0f ms  min %6.0f ms  max %6.0f ms  (%zu joins, %zu failed)\n", what.c_str(),
                1000 * seconds[seconds.size() / 2], 1000 * seconds.front(), 1000 * seconds.back(), seconds.size(), failed);
    // Before the next child process is forked, or it would print this again.
    std::fflush(stdout);
}

int run() {
    const fs::path scratch = fs::path(RVX_BENCH_SCRATCH) / "join_time";
    std::vector<double> byAddress;
    for (int i = 0; i < Trials; ++i) {
        byAddress.push_back(oneJoin(scratch / "address", {"--host", "0"}, "", "127.0.0.1", {}, "").firstFrame);
    }
    report("by address, loopback (baseline): to the first frame", byAddress);
    if (!TestInternet::unavailable().empty()) {
        std::printf("no test internet here (%s): the joins by code are not measured\n", TestInternet::unavailable().c_str());
        return 0;
    }
    struct Case {
        const char* what;
        Nat nat;
    };
    for (const Case c : {Case{"by code, direct (two cone NATs)", Nat::cone}, Case{"by code, relayed (two symmetric NATs)", Nat::symmetric}}) {
        TestInternet internet;
        const std::string serverSpace = internet.addPublicHost(ServerAddress);
        const std::string hostSpace = internet.addHome("203.0.113.10/24", c.nat)[0];
        const std::string joinerSpace = internet.addHome("203.0.113.20/24", c.nat)[0];
        fs::create_directories(scratch / "server");
        ChildProcess server(RVX_BENCH_SERVER, {"--bind", ServerAddress, "--quiet"}, scratch / "server", {}, serverSpace);
        std::vector<double> connected, firstFrame;
        for (int i = 0; i < Trials; ++i) {
            const Join j = oneJoin(scratch / "code", {"--host", "0", "--server", ServerAddress}, hostSpace, "",
                                   {"--server", ServerAddress}, joinerSpace);
            connected.push_back(j.connected);
            firstFrame.push_back(j.firstFrame);
        }
        report(std::string(c.what) + ": to connected", connected);
        report(std::string(c.what) + ": to the first frame", firstFrame);
    }
    return 0;
}

}  // namespace
}  // namespace rvx::test

int main() { return rvx::test::run(); }
