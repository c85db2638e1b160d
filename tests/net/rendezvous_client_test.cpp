// This machine's side of the match server, apart from any socket: what the host tells the server
// and when, and that only the server and the other player of the match are listened to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/rendezvous_client.h"

namespace rvx::net {
namespace {

using namespace rendezvous;

const Endpoint Server{0xCB007101, 27071};    // 203.0.113.1
const Endpoint Stranger{0xCB007102, 27071};  // 203.0.113.2
const Endpoint Local{0xC6120102, 40000};     // 198.18.1.2
const Endpoint HostPublic{0xCB00710A, 50000};
const MatchCode Code = codeFromBits(0x123456789AULL);

void hear(RendezvousClient& client, double now, const Endpoint& from, const Message& m) {
    const std::vector<std::uint8_t> bytes = encode(m);
    client.receive(now, from, bytes);
}

// What a tick sends, decoded.
std::vector<std::pair<Endpoint, Message>> tickAt(RendezvousClient& client, double now) {
    std::vector<Datagram> out;
    client.tick(now, out);
    std::vector<std::pair<Endpoint, Message>> sent;
    for (const Datagram& d : out) {
        const std::optional<Message> m = decode(d.bytes);
        EXPECT_TRUE(m) << "an undecodable datagram";
        if (m) sent.emplace_back(d.to, *m);
    }
    return sent;
}

TEST(RendezvousClient, AHostRefreshesEveryTenSecondsAndTellsABusyChangeAtOnce) {
    RendezvousClient host(Server, 1, Local, std::nullopt, 0);
    struct Seen {
        double at;
        bool withCode, busy;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> registers;
    for (int step = 0; step <= 60; ++step) {
        const double now = step * 0.5;
        if (step == 1) hear(host, 0.25, Server, Registered{Code, HostPublic});
        if (step == 6) host.setBusy(true);   // a joiner connects at 3 s
        if (step == 10) host.setBusy(false);  // and goes at 5 s
        for (const auto& [to, m] : tickAt(host, now)) {
            const auto* r = std::get_if<Register>(&m);
            ASSERT_TRUE(r && to == Server);
            registers.push_back({now, r->code.has_value(), r->busy});
        }
    }
    ASSERT_EQ(host.code(), Code);
    const std::vector<Seen> expected = {{0, false, false}, {0.5, true, false}, {3, true, true},
                                        {5, true, false},  {15, true, false},  {25, true, false}};
    EXPECT_EQ(registers, expected) << registers.size() << " registrations";
}

// The joiner by code: what comes from anyone but its server changes nothing, nor does a punch
// with another match's token; the other player's punch is where it connects.
TEST(RendezvousClient, AJoinerHeedsOnlyItsServerAndThePunchesOfItsMatch) {
    const Introduce introduction{0xfeedULL, Code, HostPublic, Endpoint{0xC6120202, 40000}, Endpoint{}};
    struct Case {
        const char* what;
        Endpoint from;
        Message message;
    };
    const Case ignored[] = {
        {"a refusal from a stranger", Stranger, Refused{Refusal::unknownCode, 0}},
        {"an introduction from a stranger", Stranger, Introduce{0xbadULL, Code, Stranger, Endpoint{}, Endpoint{}}},
    };
    for (const Case& c : ignored) {
        RendezvousClient joiner(Server, 1, Local, Code, 0);
        tickAt(joiner, 0);
        hear(joiner, 0.1, c.from, c.message);
        EXPECT_EQ(joiner.failure(), ServerFailure::none) << c.what;
        EXPECT_FALSE(joiner.introduced()) << c.what;
    }

    RendezvousClient joiner(Server, 1, Local, Code, 0);
    tickAt(joiner, 0);
    hear(joiner, 0.1, Server, introduction);
    ASSERT_TRUE(joiner.introduced());
    hear(joiner, 0.2, Stranger, Punch{introduction.token + 1});
    EXPECT_FALSE(joiner.connectTarget()) << "a punch of another match";
    hear(joiner, 0.3, HostPublic, Punch{introduction.token});
    EXPECT_EQ(joiner.connectTarget(), HostPublic);
    EXPECT_EQ(joiner.failure(), ServerFailure::none);
}

}  // namespace
}  // namespace rvx::net
