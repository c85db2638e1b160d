// The transport under a net match: a connection to the other machine with a reliable channel for
// control messages and an unreliable one for inputs. ENet gives it (enet_link.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "net/address.h"
#include "net/protocol.h"
#include "rendezvous/match_code.h"

namespace rvx::net {

class RendezvousClient;

struct LinkEvent {
    enum class Kind { connected, received, closed };
    Kind kind = Kind::received;
    int peer = 0;            // the link's number for the other machine
    std::uint32_t word = 0;  // connected: the version it connects with; closed: the close word
    std::vector<std::uint8_t> bytes;
};

struct LinkTraffic {
    std::uint64_t bytesSent = 0, bytesReceived = 0;        // UDP payloads, ENet's headers included
    std::uint64_t packetsSent = 0, packetsReceived = 0;
};

class Link {
public:
    virtual ~Link() = default;
    // What happened since the last call; never waits.
    virtual void poll(std::vector<LinkEvent>& events) = 0;
    virtual void send(int peer, Channel channel, std::span<const std::uint8_t> bytes) = 0;
    // Puts what is queued on the wire now, not at the next poll.
    virtual void flush() = 0;
    // Ends the connection and tells the other side why (a closeWord); what is queued goes first.
    virtual void close(int peer, std::uint32_t word) = 0;
    // The round trip as measured on the connection, in seconds.
    virtual double roundTrip(int peer) const = 0;
    virtual LinkTraffic traffic() const = 0;

    // A link through a match server: its side of the server, whether the connection goes
    // through the server's relay, and (the host) whether a second player is connected now.
    virtual const RendezvousClient* matchServer() const { return nullptr; }
    virtual bool relayed(int peer) const {
        (void)peer;
        return false;
    }
    virtual void setBusy(bool busy) { (void)busy; }
};

// The host: listens on the UDP port (0: any free one) for joiners; port() says which it got.
class ListeningLink : public Link {
public:
    virtual int port() const = 0;
};

// Empty with `error` set when the port cannot be had.
std::unique_ptr<ListeningLink> listenOn(int port, bool loopbackOnly, std::string& error);
// The joiner: one connection to host:port, tried until it answers or gives up; the other side
// learns `version` at the connect. Empty with `error` set when the host's name does not resolve.
std::unique_ptr<Link> connectTo(const std::string& host, int port, std::uint32_t version, std::string& error);

// Through a match server: the host listens as above and registers under a code, which its
// matchServer() tells once the server has answered; the joiner asks for the host of `code`, and
// connects where the punches or the relay lead. Empty with `error` set when the server's name
// does not resolve.
std::unique_ptr<ListeningLink> hostThroughServer(int port, const HostAddress& server, std::uint32_t version, std::string& error);
// `relayOnly`, for tests: the joiner pays no heed to punches, as behind a NAT none gets through.
std::unique_ptr<Link> joinThroughServer(const HostAddress& server, const rendezvous::MatchCode& code, std::uint32_t version,
                                        bool relayOnly, std::string& error);

}  // namespace rvx::net
