// The test internet behaves as the internet our players meet on: home machines are reached only
// through their routers' NATs, a cone NAT shows every peer one public port and a symmetric NAT
// does not, and a router drops what nobody behind it asked for.
#include "support/test_internet.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <set>
#include <string>

#include "support/child_process.h"
#include "support/program.h"

namespace rvx::test {
namespace {

// Long enough for a datagram on these links, which arrive within a millisecond.
constexpr double Arrival = 1.0;
// How long to wait for a datagram that must not come.
constexpr double Silence = 0.3;

TEST(TestInternet, ConeNatShowsEveryDestinationOnePortSymmetricNatDoesNot) {
    if (!TestInternet::unavailable().empty()) GTEST_SKIP() << TestInternet::unavailable();
    TestInternet net;
    const std::string server = net.addPublicHost("203.0.113.1");
    const std::string cone = net.addHome("203.0.113.10/24", Nat::cone)[0];
    const std::string symmetric = net.addHome("203.0.113.20/24", Nat::symmetric)[0];
    // Three destinations, as a symmetric NAT could draw one port twice by chance.
    UdpSocket destinations[] = {UdpSocket(server, 3478), UdpSocket(server, 3479), UdpSocket(server, 3480)};
    struct Case {
        std::string machine, wanAddress;
        bool onePort;
    };
    for (const Case& c : {Case{cone, "203.0.113.10", true}, Case{symmetric, "203.0.113.20", false}}) {
        SCOPED_TRACE(c.machine);
        UdpSocket machine(c.machine, 40000);
        std::set<int> ports;
        for (UdpSocket& destination : destinations) {
            ASSERT_TRUE(machine.send("203.0.113.1", destination.port(), "where am I"));
            const std::optional<Datagram> seen = destination.receive(Arrival);
            ASSERT_TRUE(seen);
            EXPECT_EQ(seen->address, c.wanAddress);
            ports.insert(seen->port);
            // The answer finds its way back through the mapping.
            ASSERT_TRUE(destination.send(seen->address, seen->port, "there"));
            const std::optional<Datagram> answer = machine.receive(Arrival);
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->text, "there");
        }
        EXPECT_EQ(ports.size() == 1, c.onePort) << ports.size() << " public ports";
    }
}

TEST(TestInternet, HomesMeetOnlyThroughTheirNatsAndRoutersDropTheUnasked) {
    if (!TestInternet::unavailable().empty()) GTEST_SKIP() << TestInternet::unavailable();
    TestInternet net;
    const std::string server = net.addPublicHost("203.0.113.1");
    const std::string stranger = net.addPublicHost("203.0.113.2");
    const std::vector<std::string> homeA = net.addHome("203.0.113.10/24", Nat::cone, 2);
    const std::string b = net.addHome("203.0.113.20/24", Nat::cone)[0];
    const std::string& a = homeA[0];
    EXPECT_EQ(net.addressOf(a), "198.18.1.2");
    EXPECT_EQ(net.addressOf(homeA[1]), "198.18.1.3");
    EXPECT_EQ(net.addressOf(net.routerOf(a)), "203.0.113.10");

    UdpSocket atServer(server, 3478), atStranger(stranger, 3478), atA(a, 41000), atB(b, 42000);
    // Private addresses lead nowhere: the public side has no route to them, and a router sends
    // nothing of one home into another.
    EXPECT_FALSE(atServer.send(net.addressOf(b), 42000, "direct"));
    ASSERT_TRUE(atA.send(net.addressOf(b), 42000, "direct"));
    EXPECT_FALSE(atB.receive(Silence));

    // Each learns its public address from the server.
    ASSERT_TRUE(atA.send("203.0.113.1", 3478, "a"));
    ASSERT_TRUE(atB.send("203.0.113.1", 3478, "b"));
    const std::optional<Datagram> publicA = atServer.receive(Arrival), publicB = atServer.receive(Arrival);
    ASSERT_TRUE(publicA && publicB);
    ASSERT_EQ(publicA->address, "203.0.113.10");
    ASSERT_EQ(publicB->address, "203.0.113.20");

    // Only the server was sent to, so neither another of its ports nor another host gets in.
    ASSERT_TRUE(atStranger.send(publicA->address, publicA->port, "unasked"));
    EXPECT_FALSE(atA.receive(Silence));

    // Punching: B's first datagram falls at A's router but opens B's, so A's gets through, and
    // then B's second too.
    ASSERT_TRUE(atB.send(publicA->address, publicA->port, "first"));
    EXPECT_FALSE(atA.receive(Silence));
    ASSERT_TRUE(atA.send(publicB->address, publicB->port, "punched"));
    const std::optional<Datagram> atBGot = atB.receive(Arrival);
    ASSERT_TRUE(atBGot);
    EXPECT_EQ(atBGot->text, "punched");
    ASSERT_TRUE(atB.send(publicA->address, publicA->port, "second"));
    const std::optional<Datagram> atAGot = atA.receive(Arrival);
    ASSERT_TRUE(atAGot);
    EXPECT_EQ(atAGot->text, "second");

    // The router itself listens: reachable from its LAN, not from the internet.
    UdpSocket onRouter(net.routerOf(a), 5000);
    ASSERT_TRUE(atA.send("198.18.1.1", 5000, "inside"));
    EXPECT_TRUE(onRouter.receive(Arrival));
    ASSERT_TRUE(atStranger.send("203.0.113.10", 5000, "outside"));
    EXPECT_FALSE(onRouter.receive(Silence));
}

std::set<std::string> namespacesOfThisProcess() {
    std::set<std::string> names;
    const std::string prefix = "rvx" + std::to_string(::getpid()) + "-";
    if (DIR* dir = ::opendir("/run/netns")) {
        while (const dirent* entry = ::readdir(dir)) {
            if (std::string(entry->d_name).starts_with(prefix)) names.insert(entry->d_name);
        }
        ::closedir(dir);
    }
    return names;
}

TEST(TestInternet, RunsAProgramOnAHomeMachineAndLeavesNoNamespaceBehind) {
    if (!TestInternet::unavailable().empty()) GTEST_SKIP() << TestInternet::unavailable();
    {
        TestInternet net;
        net.addPublicHost("203.0.113.1");
        const std::string machine = net.addHome("203.0.113.10/24", Nat::symmetric)[0];
        EXPECT_EQ(namespacesOfThisProcess().size(), 4u);
        ChildProcess ip("/bin/sh", {"-c", "ip -4 -o addr show dev eth0"}, scratchDir("ip"), {}, machine);
        ASSERT_EQ(ip.wait(10), 0) << ip.errors();
        EXPECT_NE(ip.output().find("198.18.1.2/24"), std::string::npos) << ip.output();
    }
    EXPECT_EQ(namespacesOfThisProcess(), std::set<std::string>{});
}

}  // namespace
}  // namespace rvx::test
