// Several match servers sharing their codes through Redis: a host registered on one is joined
// through another, directly or through the relay of the server the joiner asked. Real programs,
// real servers and Debian's redis-server, all on the loopback address.
#include <netinet/in.h>
#include <sys/socket.h>

#include "program_output.h"
#include "support/free_tcp_port.h"
#include "two_machines.h"

namespace rvx::test {
namespace {

// Starts a Redis server and two match servers pointed at it, then lets one program host through
// the first server and another join its code through the second. Redis must be ready and its
// address stored before a match server is started, since each gets that address on its command
// line. Server addresses and the match code are cut out of the programs' error output and handed
// to the next program. The test parameter picks the direct or the relayed way, and both must leave
// the two machines with the same match state.
constexpr const char* RedisProgram = "/usr/bin/redis-server";

class MatchServerDirectory : public TwoMachines, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        // The check comes before the base class sets anything up, and a skip here keeps the test
        // body from running.
        if (!fs::exists(RedisProgram)) GTEST_SKIP() << RedisProgram << " is not installed (Debian's redis-server)";
        TwoMachines::SetUp();
        // The port is chosen here rather than by Redis because the same number has to go into the
        // directory address below.
        const int port = freeTcpPort();
        redis = std::make_unique<ChildProcess>(RedisProgram,
                                               std::vector<std::string>{"--port", std::to_string(port), "--bind", "127.0.0.1",
                                                                        "--save", "", "--appendonly", "no"},
                                               scratchDir("redis"), std::vector<std::string>{});
        ASSERT_TRUE(redis->waitForOutput("Ready to accept connections", 10)) << redis->output();
        directory = "redis://127.0.0.1:" + std::to_string(port);
    }

    // A server sharing the directory: its HOST:PORT.
    std::string startServer(std::unique_ptr<ChildProcess>& server, const std::string& name) {
        server = std::make_unique<ChildProcess>(RVX_SERVER_PROGRAM,
                                                std::vector<std::string>{"--bind", "127.0.0.1", "--port", "0", "--directory", directory},
                                                scratchDir(name), std::vector<std::string>{});
        const std::string said = "listening on UDP ";
        if (!server->waitForError(said, 10)) return "";
        const std::string errors = server->errors();
        const std::size_t at = errors.find(said) + said.size();
        return errors.substr(at, errors.find_first_of(",\n", at) - at);
    }

    // Members are destroyed in reverse order, so both match servers go before the Redis they
    // share.
    std::unique_ptr<ChildProcess> redis, first, second;
    std::string directory;
};

TEST_P(MatchServerDirectory, AHostRegisteredOnOneServerIsJoinedThroughAnother) {
    const bool relayed = GetParam();
    const std::string one = startServer(first, "first server"), other = startServer(second, "second server");
    ASSERT_FALSE(one.empty()) << first->errors();
    ASSERT_FALSE(other.empty()) << second->errors();
    writeFile(host.dir / "script.txt", "until title\npress enter\nuntil menu\nwait 2\npress enter\nuntil play\ndown d\nwait 100\n"
                                       "press esc\nuntil menu\nstate stop.json\nwait 2\nend\n");
    host.process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"--headless", "--data", ".", "--host", "0", "--server", one, "--script", "script.txt", "--net-log", "net.log"},
        host.dir);
    const std::string said = "rotorvex: match code ";
    ASSERT_TRUE(host.process->waitForError(said, 20)) << host.process->errors();
    const std::string errors = host.process->errors();
    // A code is 9 characters with its hyphen, as in K7QM-2XWP.
    const std::string code = errors.substr(errors.find(said) + said.size(), 9);

    writeFile(joiner.dir / "script.txt", "until title\npress enter\nuntil play\ndown left\nuntil netwait\nstate stop.json\n"
                                         "until notice\nwait 2\npress enter\nwait 10\n");
    std::vector<std::string> environment;
    // Only the joiner gets this variable; the host is started the same way in both cases.
    if (relayed) environment.push_back("RVX_TEST_NET_RELAY_ONLY=1");
    joiner.process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"--headless", "--data", ".", "--join", code, "--server", other, "--script", "script.txt", "--net-log", "net.log"},
        joiner.dir, environment);
    EXPECT_EQ(host.process->wait(ProgramSeconds), 0) << host.process->errors();
    EXPECT_EQ(joiner.process->wait(ProgramSeconds), 0) << joiner.process->errors();
    const std::string path = relayed ? "relayed" : "direct";
    for (const Machine* m : {&host, &joiner}) {
        EXPECT_NE(m->process->errors().find("rotorvex: connected " + path), std::string::npos) << m->dir << ": " << m->process->errors();
    }
    EXPECT_EQ(matchFields(host.file("stop.json")), matchFields(joiner.file("stop.json")));
    // Two empty results would also compare equal, so the check above proves nothing without this
    // one.
    EXPECT_FALSE(matchFields(host.file("stop.json")).empty());
    // The second server introduced the match, and relayed it if it came to that.
    EXPECT_NE(second->errors().find("match " + code + " set up"), std::string::npos) << second->errors();
    // Compares two truths, so a relay line in the direct case fails just as a missing one does in
    // the relayed case.
    EXPECT_EQ(second->errors().find(" relayed between ") != std::string::npos, relayed) << second->errors();
    // The host's own server must not relay in either case: that work belongs to the server the
    // joiner asked.
    EXPECT_EQ(first->errors().find(" relayed between "), std::string::npos) << first->errors();
}

INSTANTIATE_TEST_SUITE_P(, MatchServerDirectory, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& relayed) { return relayed.param ? "relayed" : "direct"; });

}  // namespace
}  // namespace rvx::test
