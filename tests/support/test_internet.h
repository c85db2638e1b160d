// A small internet of Linux network namespaces, for tests of programs that meet across NATs:
// public hosts on one bridge, and homes whose machines sit behind a router that translates their
// addresses as a cone or a symmetric NAT and, like any home router, drops what nobody inside
// asked for. Nothing in it routes out of its namespaces, and deleting them at the end takes their
// links and bridges along. Making namespaces needs root; unavailable() says why it cannot be.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/program.h"

namespace rvx::test {

// cone: a mapping keeps the machine's port for every destination (endpoint independent), so a
// peer can reach the port another peer saw. symmetric: every destination gets a port of its own.
// Both filter by address and port: only who was sent to may answer.
enum class Nat { cone, symmetric };

// Runs a shell command and gives back what it printed; throws with the command and its output
// when it fails, so a broken setup names its step.
inline std::string runChecked(const std::string& command) {
    const std::string full = "{ " + command + "; } 2>&1";
    FILE* pipe = ::popen(full.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot start: " + command);
    std::string output;
    char buffer[512];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    const int status = ::pclose(pipe);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("failed: " + command + "\n" + output);
    }
    return output;
}

class TestInternet {
public:
    // The names begin with the process id and a count, as tests of other processes build
    // internets of their own at the same time.
    TestInternet() : prefix_("rvx" + std::to_string(::getpid()) + "-" + std::to_string(nextCount()++)) {
        try {
            publicSide_ = addNamespace("pub");
            ip(publicSide_, "link add br0 type bridge");
            ip(publicSide_, "link set br0 up");
        } catch (...) {
            removeAll();
            throw;
        }
    }
    // Programs still running inside a namespace keep it alive after this, so they end first:
    // declare the TestInternet before the processes that run in it.
    ~TestInternet() { removeAll(); }
    TestInternet(const TestInternet&) = delete;
    TestInternet& operator=(const TestInternet&) = delete;

    // Empty when this machine can build a test internet; otherwise why not, for GTEST_SKIP.
    static std::string unavailable() {
        static const std::string reason = probe();
        return reason;
    }

    // A machine on the public bridge with the address ("203.0.113.1", /24 when no length is
    // given); its namespace's name.
    std::string addPublicHost(const std::string& address) {
        const std::string number = std::to_string(++hosts_);
        const std::string host = addNamespace("host" + number);
        plugIntoBridge(host, "h" + number, "eth0", address);
        addresses_[host] = withoutLength(address);
        return host;
    }

    // A home: a router whose "wan" is on the public bridge with wanAddress ("203.0.113.10/24"),
    // and `machines` machines on its LAN 198.18.N.0/24, at .2, .3 and on, routed through it at
    // .1. The machines' namespaces' names, in address order.
    std::vector<std::string> addHome(const std::string& wanAddress, Nat nat, int machines = 1) {
        const std::string number = std::to_string(++homes_);
        const std::string lan = "198.18." + number + ".";
        const std::string router = addNamespace("router" + number);
        plugIntoBridge(router, "r" + number, "wan", wanAddress);
        addresses_[router] = withoutLength(wanAddress);
        ip(router, "link add lan type bridge");
        ip(router, "addr add " + lan + "1/24 dev lan");
        ip(router, "link set lan up");
        runIn(router, "echo 1 > /proc/sys/net/ipv4/ip_forward");
        runChecked("printf '%s' " + quote(routerRules(nat)) + " | ip netns exec " + router + " nft -f -");
        std::vector<std::string> names;
        for (int m = 1; m <= machines; ++m) {
            const std::string machine = addNamespace("home" + number + "-" + std::to_string(m));
            const std::string port = "m" + std::to_string(m);
            const std::string address = lan + std::to_string(m + 1);
            ip(router, "link add " + port + " type veth peer name eth0 netns " + machine);
            ip(router, "link set " + port + " master lan up");
            ip(machine, "addr add " + address + "/24 dev eth0");
            ip(machine, "link set eth0 up");
            ip(machine, "route add default via " + lan + "1");
            addresses_[machine] = address;
            routers_[machine] = router;
            names.push_back(machine);
        }
        return names;
    }

    // The address of a namespace made here, without its length: a public host's, a home
    // machine's private one ("198.18.1.2"), or a router's on the public side.
    std::string addressOf(const std::string& ns) const { return addresses_.at(ns); }
    // The router of a home machine, to look at its connections or listen on its WAN address.
    std::string routerOf(const std::string& machine) const { return routers_.at(machine); }
    // A shell command inside a namespace ("conntrack -F" to forget every mapping); throws when
    // it fails, gives back what it printed.
    static std::string runIn(const std::string& ns, const std::string& command) {
        return runChecked("ip netns exec " + ns + " sh -c " + quote(command));
    }

private:
    static std::atomic<int>& nextCount() {
        static std::atomic<int> count{0};
        return count;
    }

    static std::string probe() {
        if (::geteuid() != 0) return "network namespaces need root";
        for (const std::string tool : {"ip", "nft"}) {
            if (std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) != 0) return tool + " is not installed";
        }
        const std::string ns = "rvx" + std::to_string(::getpid()) + "-probe";
        try {
            runChecked("ip netns add " + ns);
        } catch (const std::exception& e) {
            return std::string("cannot make a network namespace: ") + e.what();
        }
        std::string reason;
        try {
            runChecked("printf '%s' " + quote(routerRules(Nat::symmetric)) + " | ip netns exec " + ns + " nft -f -");
        } catch (const std::exception& e) {
            reason = std::string("no NAT with nftables here: ") + e.what();
        }
        std::system(("ip netns del " + ns + " >/dev/null 2>&1").c_str());
        return reason;
    }

    // The source of everything leaving by "wan" becomes the WAN address; from "wan", only
    // answers to what went out come in, to the router itself or through it.
    static std::string routerRules(Nat nat) {
        const std::string masquerade = nat == Nat::cone ? "masquerade" : "masquerade fully-random";
        return "table ip nat {\n"
               "  chain post {\n"
               "    type nat hook postrouting priority srcnat; policy accept;\n"
               "    oifname \"wan\" " + masquerade + "\n"
               "  }\n"
               "}\n"
               "table inet fw {\n"
               "  chain inbound {\n"
               "    type filter hook input priority filter; policy accept;\n"
               "    iifname \"wan\" ct state established,related accept\n"
               "    iifname \"wan\" drop\n"
               "  }\n"
               "  chain through {\n"
               "    type filter hook forward priority filter; policy accept;\n"
               "    iifname \"wan\" ct state established,related accept\n"
               "    iifname \"wan\" drop\n"
               "  }\n"
               "}\n";
    }

    static std::string withLength(const std::string& address) {
        return address.find('/') == std::string::npos ? address + "/24" : address;
    }
    static std::string withoutLength(const std::string& address) { return address.substr(0, address.find('/')); }

    static void ip(const std::string& ns, const std::string& command) { runChecked("ip -n " + ns + " " + command); }

    std::string addNamespace(const std::string& role) {
        const std::string ns = prefix_ + role;
        runChecked("ip netns add " + ns);
        made_.push_back(ns);
        ip(ns, "link set lo up");
        return ns;
    }

    // Interface names live inside their namespace, so short fixed ones never clash between tests.
    void plugIntoBridge(const std::string& ns, const std::string& bridgePort, const std::string& device,
                        const std::string& address) {
        ip(publicSide_, "link add " + bridgePort + " type veth peer name " + device + " netns " + ns);
        ip(publicSide_, "link set " + bridgePort + " master br0 up");
        ip(ns, "addr add " + withLength(address) + " dev " + device);
        ip(ns, "link set " + device + " up");
    }

    void removeAll() {
        for (auto ns = made_.rbegin(); ns != made_.rend(); ++ns) {
            try {
                runChecked("ip netns del " + *ns);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
        made_.clear();
    }

    std::string prefix_;
    std::string publicSide_;
    std::vector<std::string> made_;
    std::map<std::string, std::string> addresses_, routers_;
    int hosts_ = 0, homes_ = 0;
};

struct Datagram {
    std::string text;
    std::string address;  // whence it came
    int port = 0;
};

// A UDP socket inside a namespace, bound to a port of all its addresses (0: any free one). It is
// made on a thread of its own, as entering a namespace moves only the calling thread; the socket
// stays in its namespace whichever thread uses it afterwards.
class UdpSocket {
public:
    explicit UdpSocket(const std::string& ns, int port = 0) {
        std::string error;
        std::thread([&] {
            const int space = ::open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
            if (space < 0 || ::setns(space, CLONE_NEWNET) != 0) {
                error = "cannot enter the network namespace " + ns;
            } else {
                fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
                const sockaddr_in own = socketAddress("0.0.0.0", port);
                if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0) {
                    error = "cannot bind UDP port " + std::to_string(port) + " in " + ns;
                }
            }
            if (space >= 0) ::close(space);
        }).join();
        if (!error.empty()) {
            if (fd_ >= 0) ::close(fd_);
            throw std::runtime_error(error);
        }
    }
    ~UdpSocket() { ::close(fd_); }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    int port() const {
        sockaddr_in own{};
        socklen_t length = sizeof own;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&own), &length);
        return ntohs(own.sin_port);
    }
    // False when it could not leave the machine, as when there is no route to the address.
    bool send(const std::string& address, int port, const std::string& text) {
        const sockaddr_in to = socketAddress(address, port);
        return ::sendto(fd_, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
               static_cast<ssize_t>(text.size());
    }
    // The next datagram, or nothing when none came within `seconds`.
    std::optional<Datagram> receive(double seconds) {
        pollfd wanted{fd_, POLLIN, 0};
        if (::poll(&wanted, 1, static_cast<int>(seconds * 1000)) != 1) return std::nullopt;
        char buffer[2048];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0) return std::nullopt;
        char address[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
        return Datagram{std::string(buffer, static_cast<std::size_t>(got)), address, ntohs(from.sin_port)};
    }

private:
    static sockaddr_in socketAddress(const std::string& address, int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        if (::inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) throw std::runtime_error("not an address: " + address);
        return a;
    }

    int fd_ = -1;
};

}  // namespace rvx::test
