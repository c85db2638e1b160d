// The only file that sees ENet.
#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "net/link.h"

namespace rvx::net {
namespace {

// Two peers: the joiner, and room to tell a second one the host is busy.
constexpr std::size_t HostPeers = 2;
// A fresh round trip every 100 ms even when only inputs flow, which ENet sends unreliably.
constexpr enet_uint32 PingMilliseconds = 100;
// A connection that has gone quiet is given up between 2 and 5 seconds; a connect attempt
// after 10 s.
constexpr enet_uint32 TimeoutLimit = 32, TimeoutMinimum = 2000, TimeoutMaximum = 5000;
constexpr enet_uint32 ConnectTimeout = 10000;
// How long a closing side waits for the other to confirm the close, at most.
constexpr int CloseWaitMilliseconds = 300;

struct EnetLibrary {
    EnetLibrary() { ok = enet_initialize() == 0; }
    ~EnetLibrary() {
        if (ok) enet_deinitialize();
    }
    bool ok = false;
};

bool enetReady() {
    static EnetLibrary library;
    return library.ok;
}

// The input stream needs no shedding: ENet's throttle would drop unreliable packets whenever
// the round trip jitters up, so it stays at its full rate.
void tunePeer(ENetPeer* peer, enet_uint32 maximum) {
    enet_peer_ping_interval(peer, PingMilliseconds);
    enet_peer_timeout(peer, TimeoutLimit, std::min(TimeoutMinimum, maximum), maximum);
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
}

class EnetLink : public ListeningLink {
public:
    explicit EnetLink(ENetHost* host) : host_(host) {}
    ~EnetLink() override {
        // Whoever is still connected hears that this side has left, and at once: a polite close
        // acknowledged within a moment, else one without waiting.
        bool waiting = false;
        for (std::size_t i = 0; i < host_->peerCount; ++i) {
            ENetPeer* p = &host_->peers[i];
            if (p->state == ENET_PEER_STATE_CONNECTED) {
                enet_peer_disconnect(p, closeWord(closeReason::left));
                waiting = true;
            }
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(CloseWaitMilliseconds);
        ENetEvent event;
        while (waiting && std::chrono::steady_clock::now() < until) {
            if (enet_host_service(host_, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(event.packet);
            }
            waiting = false;
            for (std::size_t i = 0; i < host_->peerCount; ++i) {
                const ENetPeerState s = host_->peers[i].state;
                if (s != ENET_PEER_STATE_DISCONNECTED && s != ENET_PEER_STATE_ZOMBIE) waiting = true;
            }
        }
        for (std::size_t i = 0; i < host_->peerCount; ++i) {
            ENetPeer* p = &host_->peers[i];
            if (p->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(p, closeWord(closeReason::left));
        }
        enet_host_flush(host_);
        enet_host_destroy(host_);
    }
    EnetLink(const EnetLink&) = delete;
    EnetLink& operator=(const EnetLink&) = delete;

    void poll(std::vector<LinkEvent>& events) override {
        ENetEvent event;
        while (enet_host_service(host_, &event, 0) > 0) {
            LinkEvent out;
            out.peer = static_cast<int>(event.peer - host_->peers);
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    tunePeer(event.peer, TimeoutMaximum);
                    out.kind = LinkEvent::Kind::connected;
                    out.word = event.data;
                    break;
                case ENET_EVENT_TYPE_RECEIVE:
                    out.kind = LinkEvent::Kind::received;
                    out.bytes.assign(event.packet->data, event.packet->data + event.packet->dataLength);
                    enet_packet_destroy(event.packet);
                    break;
                case ENET_EVENT_TYPE_DISCONNECT:
                    out.kind = LinkEvent::Kind::closed;
                    out.word = event.data;
                    break;
                default:
                    continue;
            }
            events.push_back(std::move(out));
        }
    }

    void send(int peer, Channel channel, std::span<const std::uint8_t> bytes) override {
        ENetPeer* p = peerAt(peer);
        if (!p || p->state != ENET_PEER_STATE_CONNECTED) return;
        const enet_uint32 flags = channel == Channel::control ? ENET_PACKET_FLAG_RELIABLE : 0;
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
        if (packet && enet_peer_send(p, static_cast<enet_uint8>(channel), packet) != 0) enet_packet_destroy(packet);
    }

    void flush() override { enet_host_flush(host_); }

    void close(int peer, std::uint32_t word) override {
        if (ENetPeer* p = peerAt(peer)) enet_peer_disconnect_later(p, word);
        enet_host_flush(host_);
    }

    double roundTrip(int peer) const override {
        const ENetPeer* p = peerAt(peer);
        return p ? p->roundTripTime / 1000.0 : 0;
    }

    LinkTraffic traffic() const override {
        return {host_->totalSentData, host_->totalReceivedData, host_->totalSentPackets, host_->totalReceivedPackets};
    }

    int port() const override {
        ENetAddress address{};
        return enet_socket_get_address(host_->socket, &address) == 0 ? address.port : 0;
    }

private:
    ENetPeer* peerAt(int peer) const {
        if (peer < 0 || static_cast<std::size_t>(peer) >= host_->peerCount) return nullptr;
        return &host_->peers[peer];
    }

    ENetHost* host_;
};

}  // namespace

std::unique_ptr<ListeningLink> listenOn(int port, bool loopbackOnly, std::string& error) {
    if (!enetReady()) {
        error = "the network library would not start";
        return nullptr;
    }
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    if (loopbackOnly) enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = static_cast<enet_uint16>(port);
    ENetHost* host = enet_host_create(&address, HostPeers, ChannelCount, 0, 0);
    if (!host) {
        error = "cannot listen on UDP port " + std::to_string(port) + " (is another program using it?)";
        return nullptr;
    }
    return std::make_unique<EnetLink>(host);
}

std::unique_ptr<Link> connectTo(const std::string& hostName, int port, std::uint32_t version, std::string& error) {
    if (!enetReady()) {
        error = "the network library would not start";
        return nullptr;
    }
    ENetAddress address{};
    if (enet_address_set_host(&address, hostName.c_str()) != 0) {
        error = "cannot find the host " + hostName;
        return nullptr;
    }
    address.port = static_cast<enet_uint16>(port);
    ENetHost* host = enet_host_create(nullptr, 1, ChannelCount, 0, 0);
    if (!host) {
        error = "cannot open a UDP socket";
        return nullptr;
    }
    ENetPeer* peer = enet_host_connect(host, &address, ChannelCount, version);
    if (!peer) {
        enet_host_destroy(host);
        error = "cannot connect to " + hostName;
        return nullptr;
    }
    // The connect itself is tried for 10 s; the tuning of a connection waits for its CONNECT.
    enet_peer_timeout(peer, TimeoutLimit, ConnectTimeout, ConnectTimeout);
    enet_host_flush(host);
    return std::make_unique<EnetLink>(host);
}

}  // namespace rvx::net
