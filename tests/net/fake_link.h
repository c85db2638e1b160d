// A link with only the test at the other end: what the peer sends is kept, decoded, and what the
// test queues (or its onPoll answers) arrives at the next poll. The host's peer on it, with
// player 2 connected and welcomed.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "net/link.h"
#include "net/peer.h"

namespace rvx::test {

class FakeLink : public net::ListeningLink {
public:
    void poll(std::vector<net::LinkEvent>& events) override {
        if (onPoll) onPoll();
        for (net::LinkEvent& e : queued) events.push_back(std::move(e));
        queued.clear();
    }
    void send(int peer, net::Channel, std::span<const std::uint8_t> bytes) override {
        const std::optional<net::Message> m = net::decode(bytes);
        EXPECT_TRUE(m) << "the peer sent what does not decode";
        if (m) sent.emplace_back(peer, *m);
    }
    void flush() override {}
    void close(int peer, std::uint32_t word) override { closed.emplace_back(peer, word); }
    double roundTrip(int) const override { return roundTripSeconds; }
    net::LinkTraffic traffic() const override { return {}; }
    int port() const override { return 27070; }

    void connect(int peer, std::uint32_t version) {
        net::LinkEvent e;
        e.kind = net::LinkEvent::Kind::connected;
        e.peer = peer;
        e.word = version;
        queued.push_back(e);
    }
    void arrive(int peer, const net::Message& m) {
        net::LinkEvent e;
        e.kind = net::LinkEvent::Kind::received;
        e.peer = peer;
        e.bytes = net::encode(m);
        queued.push_back(std::move(e));
    }
    // The last message of this kind sent, if any.
    template <class M>
    std::optional<M> last() const {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
            if (const M* m = std::get_if<M>(&it->second)) return *m;
        }
        return std::nullopt;
    }

    std::vector<net::LinkEvent> queued;
    std::vector<std::pair<int, net::Message>> sent;
    std::vector<std::pair<int, std::uint32_t>> closed;
    double roundTripSeconds = 0;
    std::function<void()> onPoll;
};

struct HostOnFakeLink {
    // The host asks for `hostDelay` frames of input delay and the joiner for `joinerDelay` (-1: auto).
    explicit HostOnFakeLink(Game& game, int hostDelay = -1, int joinerDelay = -1) {
        auto owned = std::make_unique<FakeLink>();
        link = owned.get();
        net::PeerOptions options;
        options.role = net::Role::host;
        options.inputDelay = hostDelay;
        peer = std::make_unique<net::NetPeer>(game, options, std::move(owned));
        link->connect(0, net::ProtocolVersion);
        peer->service();
        link->arrive(0, net::Hello{net::ProtocolVersion, peer->dataDigest(), joinerDelay, "test"});
        peer->service();
    }
    FakeLink* link = nullptr;
    std::unique_ptr<net::NetPeer> peer;
};

}  // namespace rvx::test
