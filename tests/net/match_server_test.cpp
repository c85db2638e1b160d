// Two real programs meeting by match code through the real match server, across a test internet
// of network namespaces: each home behind a router that translates its addresses and drops what
// nobody inside asked for. Direct where the NATs let the punches through, relayed where they do
// not, and what becomes of a match when the server goes away under it.
#include "program_output.h"
#include "support/test_internet.h"
#include "two_machines.h"

#include <signal.h>

namespace rvx::test {
namespace {

constexpr const char* ServerAddress = "203.0.113.1";

// The host starts a match as soon as a joiner is there; both fly and fire for some seconds, the
// host stops it, and leaves; the joiner hears it and ends on Enter.
const std::string HostScript = "until title\npress enter\nuntil menu\nwait 2\npress enter\nuntil play\n"
                               "down d\ndown tab\nwait 60\nup d\ndown s\nwait 60\nup s\nup tab\ndown a\nwait 80\nup a\n"
                               "press esc\nuntil menu\nstate stop.json\nwait 2\nend\n";
const std::string JoinerScript = "until title\npress enter\nuntil play\ndown left\ndown enter\nwait 50\nup left\n"
                                 "down up\nwait 60\nup up\nup enter\nuntil netwait\nstate stop.json\nuntil notice\nwait 2\n"
                                 "press enter\nwait 10\n";
// Both fly on until the connection is lost, say so on a notice, and end there.
const std::string HostUntilLost = "until title\npress enter\nuntil menu\nwait 2\npress enter\nuntil play\ndown d\n"
                                  "until notice\nstate lost.json\nwait 2\npress enter\nuntil menu\nwait 2\nend\n";
const std::string JoinerUntilLost = "until title\npress enter\nuntil play\ndown left\nuntil notice\nstate lost.json\nwait 2\n"
                                    "press enter\nwait 10\n";

class MatchServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TestInternet::unavailable().empty()) GTEST_SKIP() << "no test internet here: " << TestInternet::unavailable();
        internet = std::make_unique<TestInternet>();
        serverSpace = internet->addPublicHost(ServerAddress);
        host.dir = scratchDir("host");
        joiner.dir = scratchDir("joiner");
        copyBundledData(host.dir);
        copyBundledData(joiner.dir);
    }
    void TearDown() override {
        host.process.reset();
        joiner.process.reset();
        server.reset();
        internet.reset();
    }

    void startServer() {
        server = std::make_unique<ChildProcess>(RVX_SERVER_PROGRAM, std::vector<std::string>{"--bind", ServerAddress},
                                                scratchDir("server"), std::vector<std::string>{}, serverSpace);
        ASSERT_TRUE(server->waitForError("listening on UDP", 10)) << server->errors();
    }

    // The host in namespace `space`: its code once it has one.
    std::string startHost(const std::string& space, const std::string& script) {
        writeFile(host.dir / "script.txt", script);
        host.process = std::make_unique<ChildProcess>(
            RVX_PROGRAM,
            std::vector<std::string>{"--headless", "--data", ".", "--host", "0", "--server", ServerAddress, "--script",
                                     "script.txt", "--net-log", "net.log"},
            host.dir, std::vector<std::string>{}, space);
        const std::string said = "rotorvex: match code ";
        if (!host.process->waitForError(said, 20)) return "";
        const std::string errors = host.process->errors();
        return errors.substr(errors.find(said) + said.size(), 9);
    }

    void startJoiner(const std::string& space, const std::string& code, const std::string& script) {
        writeFile(joiner.dir / "script.txt", script);
        joiner.process = std::make_unique<ChildProcess>(
            RVX_PROGRAM,
            std::vector<std::string>{"--headless", "--data", ".", "--join", code, "--server", ServerAddress, "--script",
                                     "script.txt", "--net-log", "net.log"},
            joiner.dir, std::vector<std::string>{}, space);
    }

    // Both ended well, said the same path once, and their logs replay to the same last frame.
    void expectPlayedAlike(const std::string& path) {
        EXPECT_EQ(host.process->wait(ProgramSeconds), 0) << host.process->errors();
        EXPECT_EQ(joiner.process->wait(ProgramSeconds), 0) << joiner.process->errors();
        for (const Machine* m : {&host, &joiner}) {
            const std::string errors = m->process->errors();
            EXPECT_NE(errors.find("rotorvex: connected " + path + ", round trip "), std::string::npos) << m->dir << ": " << errors;
            EXPECT_NE(m->file("net.log").find("# link " + path + ", round trip "), std::string::npos) << m->dir;
        }
        const std::string h = host.file("stop.json");
        ASSERT_FALSE(matchFields(h).empty()) << h;
        EXPECT_EQ(matchFields(h), matchFields(joiner.file("stop.json")));
        const fs::path replayDir = scratchDir("replays");
        const Output replays[2] = {runCapturing({"--headless", "--net-replay", (host.dir / "net.log").string()}, replayDir),
                                   runCapturing({"--headless", "--net-replay", (joiner.dir / "net.log").string()}, replayDir)};
        EXPECT_EQ(replays[0].out.rfind("net replay: frame ", 0), 0u) << replays[0].out << replays[0].err;
        EXPECT_EQ(replays[0].out, replays[1].out);
    }

    std::unique_ptr<TestInternet> internet;
    std::string serverSpace;
    std::unique_ptr<ChildProcess> server;
    Machine host, joiner;
};

// Which NATs the two homes sit behind, and which way their match must go.
struct Homes {
    const char* what;
    Nat hostNat, joinerNat;
    const char* path;
};

// Its name in the test's name, not its bytes.
void PrintTo(const Homes& homes, std::ostream* out) { *out << homes.what; }

class MatchServerHomes : public MatchServer, public ::testing::WithParamInterface<Homes> {};

TEST_P(MatchServerHomes, AMatchByCodeGoesTheWayTheNatsAllowAndPlaysAlikeOnBoth) {
    const Homes homes = GetParam();
    startServer();
    const std::string hostSpace = internet->addHome("203.0.113.10/24", homes.hostNat)[0];
    const std::string joinerSpace = internet->addHome("203.0.113.20/24", homes.joinerNat)[0];
    const std::string code = startHost(hostSpace, HostScript);
    ASSERT_EQ(code.size(), 9u) << host.process->errors();
    startJoiner(joinerSpace, code, JoinerScript);
    expectPlayedAlike(homes.path);
    server->kill();
    const std::string said = server->errors();
    EXPECT_NE(said.find("match " + code + " set up: host 203.0.113.10:"), std::string::npos) << said;
    EXPECT_EQ(said.find(" relayed between ") != std::string::npos, std::string(homes.path) == "relayed") << said;
}

INSTANTIATE_TEST_SUITE_P(, MatchServerHomes,
                         ::testing::Values(Homes{"cone_and_cone", Nat::cone, Nat::cone, "direct"},
                                           Homes{"cone_and_symmetric", Nat::cone, Nat::symmetric, "relayed"},
                                           Homes{"symmetric_and_symmetric", Nat::symmetric, Nat::symmetric, "relayed"}),
                         [](const ::testing::TestParamInfo<Homes>& homes) { return std::string(homes.param.what); });

// Two machines of one home: no hairpin through their router, so only the local endpoints,
// which the server passes on, can have brought them together directly.
TEST_F(MatchServer, TwoMachinesBehindOneNatMeetByTheirLocalAddresses) {
    startServer();
    const std::vector<std::string> home = internet->addHome("203.0.113.10/24", Nat::cone, 2);
    const std::string code = startHost(home[0], HostScript);
    ASSERT_EQ(code.size(), 9u) << host.process->errors();
    startJoiner(home[1], code, JoinerScript);
    expectPlayedAlike("direct");
    EXPECT_NE(server->errors().find(", joiner 203.0.113.10:"), std::string::npos) << server->errors();
}

// A direct match needs the server no more once it is under way.
TEST_F(MatchServer, ADirectMatchPlaysOnWhenTheServerDies) {
    startServer();
    const std::string hostSpace = internet->addHome("203.0.113.10/24", Nat::cone)[0];
    const std::string joinerSpace = internet->addHome("203.0.113.20/24", Nat::cone)[0];
    const std::string code = startHost(hostSpace, HostScript);
    ASSERT_EQ(code.size(), 9u) << host.process->errors();
    startJoiner(joinerSpace, code, JoinerScript);
    ASSERT_TRUE(joiner.process->waitForError("rotorvex: connected direct", 20)) << joiner.process->errors();
    server->kill();
    expectPlayedAlike("direct");
}

// A relayed match goes through the server: without it, both lose the connection and say so.
TEST_F(MatchServer, ARelayedMatchIsLostOnBothWhenTheServerDies) {
    startServer();
    const std::string hostSpace = internet->addHome("203.0.113.10/24", Nat::symmetric)[0];
    const std::string joinerSpace = internet->addHome("203.0.113.20/24", Nat::symmetric)[0];
    const std::string code = startHost(hostSpace, HostUntilLost);
    ASSERT_EQ(code.size(), 9u) << host.process->errors();
    startJoiner(joinerSpace, code, JoinerUntilLost);
    ASSERT_TRUE(joiner.process->waitForError("rotorvex: connected relayed", 20)) << joiner.process->errors();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    server->kill();
    // The joiner's program ends after its notice; a connection never made would end it with 4.
    EXPECT_EQ(joiner.process->wait(ProgramSeconds), 0) << joiner.process->errors();
    EXPECT_EQ(host.process->wait(ProgramSeconds), 0) << host.process->errors();
    for (const Machine* m : {&host, &joiner}) {
        EXPECT_NE(m->file("lost.json").find("\"scene\":\"notice\""), std::string::npos) << m->dir;
    }
}

}  // namespace
}  // namespace rvx::test
