// The real rotorvex-server on the loopback address: a flood of bad datagrams from one address
// while two matches are set up through it from another and relayed, then SIGTERM.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "process.h"
#include "rendezvous/wire.h"
#include "udp_socket.h"

namespace rvx::server::test {
namespace {

using namespace rendezvous;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t Loopback = 0x7F000001, OtherLoopback = 0x7F000002;  // 127.0.0.1, 127.0.0.2
constexpr int FloodCount = 100000;
constexpr int RelayedEachWay = 200;

// A datagram of the match, not ours: it goes through the relay as it is.
Bytes payload(int match, int direction, int index) {
    Bytes b(24 + index % 40);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(match * 31 + direction * 7 + index + i);
    b[0] = 0x01;  // ENet's header starts with a peer id
    b[1] = static_cast<std::uint8_t>(match);
    b[2] = static_cast<std::uint8_t>(direction);
    b[3] = static_cast<std::uint8_t>(index);
    return b;
}

struct MatchRun {
    std::optional<MatchCode> code;
    std::optional<Introduce> toHost, toJoiner;
    bool hostReady = false, joinerReady = false;
    std::set<int> hostGot, joinerGot;  // relayed datagrams that came through intact
    int corrupt = 0;
    int attempts = 0;
    int requests = 0;  // datagrams to the server itself
};

// A host and a joiner speaking to the server as the game does: each request sent again until it
// is answered, with the cookie of the last challenge.
class SimulatedMatch {
public:
    SimulatedMatch(int id, Endpoint server) : id_(id), server_(server), host_(Loopback), joiner_(Loopback) {}

    MatchRun run(Clock::time_point deadline) {
        std::uint64_t hostCookie = 0, joinerCookie = 0;
        // The next answer of the server, if one comes soon.
        auto answers = [&](const UdpSocket& socket, std::uint64_t& cookie) {
            while (const std::optional<Datagram> d = socket.receive(0.1)) {
                const std::optional<Message> m = decode(d->bytes);
                if (!m || !(d->from == server_)) continue;
                if (const auto* c = std::get_if<Challenge>(&*m)) cookie = c->cookie;
                if (const auto* r = std::get_if<Registered>(&*m)) result_.code = r->code;
                if (const auto* i = std::get_if<Introduce>(&*m); i && result_.code && i->code == *result_.code) {
                    (&socket == &host_ ? result_.toHost : result_.toJoiner) = *i;
                }
                if (std::holds_alternative<RelayReady>(*m)) (&socket == &host_ ? result_.hostReady : result_.joinerReady) = true;
                return;
            }
        };
        auto request = [&](const UdpSocket& socket, const Message& m) {
            ++result_.requests;
            socket.send(server_, m);
        };
        // The server tells the host of its joiner once: should that be lost, the players start
        // again, with a new code.
        while (!result_.toHost && Clock::now() < deadline) {
            ++result_.attempts;
            result_.code.reset();
            result_.toJoiner.reset();
            while (!result_.code && Clock::now() < deadline) {
                request(host_, Register{Version, host_.local(), hostCookie, std::nullopt, false});
                answers(host_, hostCookie);
            }
            while (result_.code && !result_.toJoiner && Clock::now() < deadline) {
                request(joiner_, Join{Version, joiner_.local(), joinerCookie, *result_.code, server_});
                answers(joiner_, joinerCookie);
            }
            for (const auto until = Clock::now() + std::chrono::seconds(1); result_.toJoiner && !result_.toHost && Clock::now() < until;) {
                answers(host_, hostCookie);
            }
        }
        if (!result_.toHost || !result_.toJoiner || result_.toHost->token != result_.toJoiner->token) return result_;
        const std::uint64_t token = result_.toHost->token;
        while (!(result_.hostReady && result_.joinerReady) && Clock::now() < deadline) {
            if (!result_.hostReady) request(host_, RelayOpen{token, hostCookie});
            if (!result_.joinerReady) request(joiner_, RelayOpen{token, joinerCookie});
            answers(host_, hostCookie);
            answers(joiner_, joinerCookie);
        }
        if (!result_.hostReady || !result_.joinerReady) return result_;

        // Both ways at once, each pair on its way before the next goes, as a game's datagrams
        // are spread over time: a burst of hundreds at once would overflow the server's queue
        // whatever the flood.
        for (int i = 0; i < RelayedEachWay; ++i) {
            host_.send(server_, payload(id_, 0, i));
            joiner_.send(server_, payload(id_, 1, i));
            for (const auto until = Clock::now() + std::chrono::milliseconds(50);
                 !(result_.hostGot.count(i) && result_.joinerGot.count(i)) && Clock::now() < until;) {
                collect(0.01);
            }
        }
        collect(0.1);
        return result_;
    }

private:
    static constexpr std::uint32_t Version = 7;

    // What the relay has brought to either side, waiting at most `seconds` for something.
    void collect(double seconds) {
        pollfd both[2] = {{host_.fd(), POLLIN, 0}, {joiner_.fd(), POLLIN, 0}};
        ::poll(both, 2, static_cast<int>(seconds * 1000));
        for (auto [socket, got, direction] : {std::tuple{&host_, &result_.hostGot, 1}, std::tuple{&joiner_, &result_.joinerGot, 0}}) {
            while (const std::optional<Datagram> d = socket->receive(0)) {
                if (isRendezvous(d->bytes)) continue;  // a late answer to a request sent twice
                const int index = d->bytes.size() > 3 ? d->bytes[3] : -1;
                if (d->from == server_ && index >= 0 && d->bytes == payload(id_, direction, index)) {
                    got->insert(index);
                } else {
                    ++result_.corrupt;
                }
            }
        }
    }

    int id_;
    Endpoint server_;
    UdpSocket host_, joiner_;
    MatchRun result_;
};

// Random bytes, our magic with garbage after it, and Joins that look right but for the cookie.
std::vector<Bytes> floodDatagrams() {
    std::mt19937 random(20240601);
    auto byte = [&] { return static_cast<std::uint8_t>(random()); };
    std::vector<Bytes> all;
    for (int i = 0; i < 3000; ++i) {
        Bytes b;
        switch (i % 3) {
            case 0:
                b.resize(1 + random() % 200);
                for (std::uint8_t& x : b) x = byte();
                if (isRendezvous(b)) b[0] = 0;
                break;
            case 1:
                b = {'R', 'V', 'X', static_cast<std::uint8_t>(random() % 12)};
                b.resize(4 + random() % 60);
                for (std::size_t k = 4; k < b.size(); ++k) b[k] = byte();
                break;
            default:
                b = encode(Join{7, {static_cast<std::uint32_t>(random()), static_cast<std::uint16_t>(random())},
                                (std::uint64_t{random()} << 32) | random(), codeFromBits(random()),
                                {Loopback, static_cast<std::uint16_t>(random())}});
        }
        all.push_back(std::move(b));
    }
    return all;
}

// Datagrams the kernel dropped at the server's socket because its queue was full.
std::optional<long> kernelDrops(std::uint16_t port) {
    std::ifstream in("/proc/net/udp");
    std::string line;
    char local[32];
    std::snprintf(local, sizeof local, "0100007F:%04X", port);
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
        if (w.size() >= 13 && w[1] == local) return std::stol(w.back());
    }
    return std::nullopt;
}

TEST(ServerUnderFlood, TwoMatchesAreSetUpAndRelayedWhileAFloodFromAnotherAddressIsDropped) {
    {
        UdpSocket probe(OtherLoopback);
        if (probe.local().port == 0) GTEST_SKIP() << "no 127.0.0.2 here";
    }
    Process server(RVX_SERVER_PROGRAM, {"--bind", "127.0.0.1", "--port", "0"}, rvx::test::scratchDir("server"));
    ASSERT_TRUE(server.waitForError("listening on UDP 127.0.0.1:", 10)) << server.errors();
    ASSERT_TRUE(server.waitForError("\n", 1));
    std::smatch listening;
    const std::string start = server.errors();
    ASSERT_TRUE(std::regex_search(start, listening, std::regex("listening on UDP 127\\.0\\.0\\.1:(\\d+)\n"))) << start;
    const Endpoint at{Loopback, static_cast<std::uint16_t>(std::stoi(listening[1]))};

    const auto deadline = Clock::now() + std::chrono::seconds(10);
    const std::vector<Bytes> bad = floodDatagrams();
    std::atomic<bool> matchesDone{false};
    std::atomic<long> floodSent{0};
    std::thread flood([&] {
        const UdpSocket socket(OtherLoopback);
        // At least the whole flood, and for as long as the matches take.
        for (long n = 0; (n < FloodCount || !matchesDone) && Clock::now() < deadline; ++n) {
            socket.send(at, bad[static_cast<std::size_t>(n) % bad.size()]);
            floodSent = n + 1;
        }
    });
    while (floodSent < 1000) std::this_thread::yield();
    MatchRun runs[2];
    {
        SimulatedMatch first(0, at), second(1, at);
        std::thread other([&] { runs[1] = second.run(deadline); });
        runs[0] = first.run(deadline);
        other.join();
    }
    matchesDone = true;
    flood.join();

    int requests = 0;
    std::size_t delivered = 0;
    for (const MatchRun& r : runs) {
        SCOPED_TRACE(&r - runs);
        EXPECT_TRUE(r.code);
        ASSERT_TRUE(r.toHost && r.toJoiner);
        EXPECT_EQ(r.toHost->token, r.toJoiner->token);
        EXPECT_TRUE(r.hostReady && r.joinerReady);
        EXPECT_LE(r.attempts, 2);
        EXPECT_GE(r.hostGot.size(), RelayedEachWay * 9 / 10);
        EXPECT_GE(r.joinerGot.size(), RelayedEachWay * 9 / 10);
        EXPECT_EQ(r.corrupt, 0);
        requests += r.requests;
        delivered += r.hostGot.size() + r.joinerGot.size();
    }

    // Still up, and still answering.
    ASSERT_TRUE(server.running()) << server.errors();
    {
        const UdpSocket socket(Loopback);
        bool answered = false;
        for (int i = 0; i < 10 && !answered; ++i) {
            ++requests;
            socket.send(at, Register{7, {}, 0, std::nullopt, false});
            const std::optional<Datagram> d = socket.receive(0.2);
            answered = d && decode(d->bytes) && std::holds_alternative<Challenge>(*decode(d->bytes));
        }
        EXPECT_TRUE(answered);
    }
    const long lostInKernel = kernelDrops(at.port).value_or(0);

    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(5), 0) << server.errors();
    const std::string errors = server.errors();
    std::smatch stop;
    ASSERT_TRUE(std::regex_search(errors, stop,
                                  std::regex("stopped; (\\d+) codes and (\\d+) relays forgotten, (\\d+) datagrams relayed, (\\d+) dropped "
                                             "\\((\\d+) malformed, (\\d+) over the rate, (\\d+) without a cookie\\)")))
        << errors;
    // A host whose Registered was lost asks again and has a second code, as the game's would.
    EXPECT_GE(std::stol(stop[1]), 2);
    EXPECT_EQ(std::stol(stop[2]), 2);
    const long relayed = std::stol(stop[3]), dropped = std::stol(stop[4]), malformed = std::stol(stop[5]), limited = std::stol(stop[6]);
    EXPECT_GE(relayed, static_cast<long>(delivered));
    EXPECT_LE(relayed, 4 * RelayedEachWay);
    // Every bad datagram that reached the server is dropped; beyond them, at most the matches'
    // own requests without a cookie.
    const long sent = floodSent;
    EXPECT_GE(dropped, sent - lostInKernel) << sent << " sent, " << lostInKernel << " lost before the server";
    EXPECT_LE(dropped, sent + requests);
    EXPECT_GT(malformed, 0);
    EXPECT_GT(limited, 0);
}

}  // namespace
}  // namespace rvx::server::test
