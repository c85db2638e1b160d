// The server's whole state and what it does with a datagram, apart from any socket: hosts under
// their codes, introductions of joiners to them, and the relays of matches that could not meet
// directly. It never runs a match; it forgets a host that gives its code back or stays silent
// for 10 minutes, and a relay nobody has used for 30 s.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "cookie.h"
#include "directory.h"
#include "rate_limit.h"
#include "rendezvous/wire.h"

namespace rvx::server {

struct ServiceLimits {
    std::size_t mostCodes = 10000;      // hosts registered at once
    std::size_t mostPerAddress = 32;    // hosts registered from one address
    std::size_t mostRelays = 2000;      // matches relayed at once
    double controlRate = 20, controlBurst = 60;  // the server's own datagrams, per source address
    double relayRate = 400, relayBurst = 800;    // relayed datagrams, per endpoint
    double idleSeconds = 600;
    double relayIdleSeconds = 30;
};

// A web page's connection, as the service knows it: an endpoint in 0.0.0.0/8, where no UDP
// datagram comes from, numbered by the connection. A page has no address of its own that another
// player could punch, so it is always relayed, and others are told its endpoints are empty.
constexpr std::uint32_t MostPageNumber = 0xFFFFFF;
inline rendezvous::Endpoint pageEndpoint(std::uint32_t number) { return {number, 0}; }
inline bool isPage(const rendezvous::Endpoint& e) { return e.address != 0 && e.address <= MostPageNumber; }

struct Outgoing {
    rendezvous::Endpoint to;
    std::vector<std::uint8_t> bytes;
};

struct ServiceCounters {
    std::uint64_t malformed = 0;    // not a datagram of ours, nor one to relay
    std::uint64_t limited = 0;      // over the rate of its address or endpoint
    std::uint64_t unverified = 0;   // without this server's cookie
    std::uint64_t relayed = 0;
    std::uint64_t dropped() const { return malformed + limited + unverified; }
};

class MatchService {
public:
    using Log = std::function<void(const std::string&)>;
    // `server`: this server's id in the directory; `directory` may be null.
    MatchService(ServiceLimits limits, CookieJar cookies, Log log, Directory* directory = nullptr, std::string server = "local");

    // A datagram of ours: the answers go to `out`.
    void receive(double now, const rendezvous::Endpoint& from, std::span<const std::uint8_t> bytes, std::vector<Outgoing>& out);
    // Any other datagram is relayed unchanged to this endpoint, or dropped (empty).
    std::optional<rendezvous::Endpoint> relayTarget(double now, const rendezvous::Endpoint& from);
    // Once a second or so: forgets what has gone quiet, and passes on other servers' introductions.
    void tick(double now, std::vector<Outgoing>& out);
    // A page's connection has closed: its codes are given back and its relays end, so that
    // nothing is sent to that endpoint again.
    void disconnected(const rendezvous::Endpoint& side);

    std::size_t codes() const { return hosts_.size(); }
    std::size_t relays() const { return activeRelays_; }
    const ServiceCounters& counters() const { return counters_; }

private:
    struct Host {
        rendezvous::Endpoint publicEndpoint, localEndpoint;
        std::uint32_t version = 0;
        bool busy = false;
        bool playing = false;  // a match was set up and has not ended yet
        double lastHeard = 0;
        // The joiner introduced last, and when: a second one within the next seconds is one too many.
        rendezvous::Endpoint joiner;
        double introducedAt = -1e9;
        std::uint64_t token = 0;
        rendezvous::Message joinerIntroduction;
    };
    struct Relay {
        std::string code;
        rendezvous::Endpoint sides[2];
        int opened = 0;
        bool active = false;
        double lastUsed = 0;
        // A host of this server: where its introduction went, sent again should it have been lost.
        rendezvous::Endpoint host;
        std::optional<rendezvous::Introduce> hostIntroduction;
    };
    using Code = rendezvous::MatchCode;

    void registerHost(double now, const rendezvous::Endpoint& from, const rendezvous::Register& m, std::vector<Outgoing>& out);
    void join(double now, const rendezvous::Endpoint& from, const rendezvous::Join& m, std::vector<Outgoing>& out);
    bool joinRemote(double now, const rendezvous::Endpoint& from, const rendezvous::Join& m, std::vector<Outgoing>& out);
    void openRelay(double now, const rendezvous::Endpoint& from, const rendezvous::RelayOpen& m, std::vector<Outgoing>& out);
    void unregister(const rendezvous::Endpoint& from, const rendezvous::Unregister& m);
    void forget(const std::string& key, const char* why);
    void endRelay(std::unordered_map<std::uint64_t, Relay>::iterator it);
    std::uint64_t newToken();
    HostRecord recordOf(const Host& host, double now) const;
    bool verified(double now, const rendezvous::Endpoint& from, std::uint64_t cookie, std::vector<Outgoing>& out);
    void say(const std::string& line) const {
        if (log_) log_(line);
    }

    ServiceLimits limits_;
    CookieJar cookies_;
    Log log_;
    Directory* directory_;
    std::string server_;
    RateLimit control_;
    RateLimit relayRate_;
    std::unordered_map<std::string, Host> hosts_;                 // by code
    std::unordered_map<std::uint32_t, std::size_t> perAddress_;  // hosts by source address
    std::unordered_map<std::uint64_t, Relay> relays_;            // by token
    std::unordered_map<rendezvous::Endpoint, std::uint64_t, rendezvous::EndpointHash> relayOf_;
    // Joiners this server sent to a host on another server, by code: when, from where, and the token.
    struct RemoteJoin {
        rendezvous::Endpoint joiner;
        double at = 0;
        rendezvous::Introduce introduction;
    };
    std::unordered_map<std::string, RemoteJoin> remoteJoins_;
    std::size_t activeRelays_ = 0;
    ServiceCounters counters_;
    double lastTick_ = 0;
};

}  // namespace rvx::server
