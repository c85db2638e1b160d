// The only file that sees ENet.
#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "net/link.h"
#include "net/rendezvous_client.h"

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

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Endpoint endpointOf(const ENetAddress& a) { return {ENET_NET_TO_HOST_32(a.host), a.port}; }
ENetAddress addressOf(const Endpoint& e) {
    ENetAddress a{};
    a.host = ENET_HOST_TO_NET_32(e.address);
    a.port = e.port;
    return a;
}

class EnetLink;
// ENetHost has no room for a pointer of ours: the link being serviced on this thread.
thread_local EnetLink* servicing = nullptr;
int ENET_CALLBACK interceptDatagram(ENetHost* host, ENetEvent* event);

class EnetLink : public ListeningLink {
public:
    explicit EnetLink(ENetHost* host) : host_(host) {}
    // A link through a match server; `version`: what a joiner connects with.
    EnetLink(ENetHost* host, std::unique_ptr<RendezvousClient> server, std::uint32_t version)
        : host_(host), server_(std::move(server)), version_(version) {
        host_->intercept = interceptDatagram;
    }
    ~EnetLink() override {
        if (server_) {
            if (const std::optional<Datagram> bye = server_->goodbye()) sendRaw(*bye);
        }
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
        // One service loop for every phase: ENet's datagrams and the server's arrive on one socket.
        servicing = this;
        if (server_) talkToServer();
        ENetEvent event;
        while (enet_host_service(host_, &event, 0) > 0) {
            LinkEvent out;
            out.peer = static_cast<int>(event.peer - host_->peers);
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    if (server_) server_->linkUp();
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
        if (server_) talkToServer();
        servicing = nullptr;
    }

    // A datagram with ENet's compressed bit, which the game never sets: the server's or a punch.
    int intercept() {
        const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(host_->receivedData), host_->receivedDataLength);
        if (bytes.empty() || !(bytes[0] & 0x40)) return 0;
        if (server_ && rendezvous::isRendezvous(bytes)) server_->receive(secondsNow(), endpointOf(host_->receivedAddress), bytes);
        return 1;
    }

    const RendezvousClient* matchServer() const override { return server_.get(); }
    bool relayed(int peer) const override {
        const ENetPeer* p = peerAt(peer);
        const std::optional<Endpoint> relay = server_ ? server_->relay() : std::nullopt;
        return p && relay && endpointOf(p->address) == *relay;
    }
    void setBusy(bool busy) override {
        if (server_) server_->setBusy(busy);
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
    void sendRaw(const Datagram& d) {
        ENetAddress to = addressOf(d.to);
        ENetBuffer buffer;
        buffer.data = const_cast<std::uint8_t*>(d.bytes.data());
        buffer.dataLength = d.bytes.size();
        enet_socket_send(host_->socket, &to, &buffer, 1);
    }

    void talkToServer() {
        std::vector<Datagram> out;
        server_->tick(secondsNow(), out);
        for (const Datagram& d : out) sendRaw(d);
        if (!server_->host()) followTarget();
    }

    // The joiner connects where the server's client says: the host's endpoint that punched,
    // later perhaps the relay. A connect still under way to the old place is dropped.
    void followTarget() {
        const std::optional<Endpoint>& target = server_->connectTarget();
        if (target == connectingTo_) return;
        if (joinPeer_) enet_peer_reset(joinPeer_);
        joinPeer_ = nullptr;
        connectingTo_ = target;
        if (!target) return;
        const ENetAddress address = addressOf(*target);
        joinPeer_ = enet_host_connect(host_, &address, ChannelCount, version_);
        if (!joinPeer_) return;
        enet_peer_timeout(joinPeer_, TimeoutLimit, ConnectTimeout, ConnectTimeout);
        enet_host_flush(host_);
    }

    ENetPeer* peerAt(int peer) const {
        if (peer < 0 || static_cast<std::size_t>(peer) >= host_->peerCount) return nullptr;
        return &host_->peers[peer];
    }

    ENetHost* host_;
    std::unique_ptr<RendezvousClient> server_;
    std::uint32_t version_ = 0;
    ENetPeer* joinPeer_ = nullptr;
    std::optional<Endpoint> connectingTo_;
};

int ENET_CALLBACK interceptDatagram(ENetHost*, ENetEvent*) { return servicing ? servicing->intercept() : 0; }

// The match server's address, and this machine's own address on the way to it: what a joiner on
// the same network reaches it by. No datagram is sent to learn it.
bool serverAddress(const HostAddress& server, ENetAddress& address, std::string& error) {
    if (enet_address_set_host(&address, server.host.c_str()) != 0) {
        error = "cannot find the match server " + server.host;
        return false;
    }
    address.port = static_cast<enet_uint16>(server.port);
    return true;
}

std::uint32_t localAddressTowards(const ENetAddress& server) {
    ENetSocket probe = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (probe == ENET_SOCKET_NULL) return 0;
    ENetAddress local{};
    const bool known = enet_socket_connect(probe, &server) == 0 && enet_socket_get_address(probe, &local) == 0;
    enet_socket_destroy(probe);
    return known ? ENET_NET_TO_HOST_32(local.host) : 0;
}

std::unique_ptr<EnetLink> throughServer(ENetHost* host, const ENetAddress& server, std::uint32_t version,
                                        std::optional<rendezvous::MatchCode> code, bool relayOnly) {
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    const Endpoint local{localAddressTowards(server), bound.port};
    auto client = std::make_unique<RendezvousClient>(endpointOf(server), version, local, code, secondsNow());
    if (relayOnly) client->ignorePunches();
    return std::make_unique<EnetLink>(host, std::move(client), version);
}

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

std::unique_ptr<ListeningLink> hostThroughServer(int port, const HostAddress& server, std::uint32_t version, std::string& error) {
    ENetAddress serverAt{};
    if (!enetReady() || !serverAddress(server, serverAt, error)) {
        if (error.empty()) error = "the network library would not start";
        return nullptr;
    }
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = static_cast<enet_uint16>(port);
    ENetHost* host = enet_host_create(&address, HostPeers, ChannelCount, 0, 0);
    if (!host) {
        error = "cannot listen on UDP port " + std::to_string(port) + " (is another program using it?)";
        return nullptr;
    }
    return throughServer(host, serverAt, version, std::nullopt, false);
}

std::unique_ptr<Link> joinThroughServer(const HostAddress& server, const rendezvous::MatchCode& code, std::uint32_t version,
                                        bool relayOnly, std::string& error) {
    ENetAddress serverAt{};
    if (!enetReady() || !serverAddress(server, serverAt, error)) {
        if (error.empty()) error = "the network library would not start";
        return nullptr;
    }
    // Bound now, not at its first datagram: the server is told its port as the local endpoint.
    ENetAddress any{};
    any.host = ENET_HOST_ANY;
    ENetHost* host = enet_host_create(&any, 1, ChannelCount, 0, 0);
    if (!host) {
        error = "cannot open a UDP socket";
        return nullptr;
    }
    return throughServer(host, serverAt, version, code, relayOnly);
}

}  // namespace rvx::net
