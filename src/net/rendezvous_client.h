// This machine's side of the match server, apart from any socket: the host's registration under
// a code and its refresh every 10 s, the joiner's request by code, the punches both send each
// other after the introduction, and the fall-back to the server's relay when no punch got
// through within 3 s. The link feeds it the server's and the punches' datagrams and sends what it
// says, from the socket ENet uses, so that the NAT mappings punched are ENet's own.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "rendezvous/wire.h"

namespace rvx::net {

using rendezvous::Endpoint;

// Why the match server could not bring the two together.
enum class ServerFailure { none, silent, unknownCode, version, matchFull, serverFull, tooMany, relayRefused };

struct Datagram {
    Endpoint to;
    std::vector<std::uint8_t> bytes;
};

class RendezvousClient {
public:
    // A host registers (joinCode empty); a joiner asks for the host of joinCode.
    RendezvousClient(Endpoint server, std::uint32_t version, Endpoint local, std::optional<rendezvous::MatchCode> joinCode,
                     double now);

    // A datagram of the match server's kind, from `from`.
    void receive(double now, const Endpoint& from, std::span<const std::uint8_t> bytes);
    // What to send now.
    void tick(double now, std::vector<Datagram>& out);
    // The host: whether it has a second player now (the refresh tells the server); both: the
    // connection to the other is up, so punching and the relay's set-up end.
    void setBusy(bool busy) {
        if (busy != busy_) resendNow_ = true;
        busy_ = busy;
    }
    void linkUp() { linkUp_ = true; }
    // For tests: as if no punch got through.
    void ignorePunches() { ignorePunches_ = true; }
    // The host gives its code back when it ends.
    std::optional<Datagram> goodbye() const;

    bool host() const { return !joinCode_; }
    const std::optional<rendezvous::MatchCode>& code() const { return code_; }
    ServerFailure failure() const { return failure_; }
    std::uint32_t hostVersion() const { return hostVersion_; }
    // The joiner: where ENet should connect now, and whether that is the relay. It changes once,
    // from the host's endpoint that punched to the relay.
    const std::optional<Endpoint>& connectTarget() const { return target_; }
    bool relaying() const { return relayReady_; }
    // The relay of the match in hand; empty before an introduction.
    std::optional<Endpoint> relay() const;
    // Whether the introduction has come.
    bool introduced() const { return introduction_.has_value(); }

private:
    void answered(double now, const Endpoint& from, const rendezvous::Message& m);
    void introduced(double now, const rendezvous::Introduce& m);
    void failWith(ServerFailure failure) {
        if (failure_ == ServerFailure::none) failure_ = failure;
    }
    std::uint64_t cookieFor(const Endpoint& e) const;
    void sendRequest(double now, std::vector<Datagram>& out);
    void sendPunches(std::vector<Datagram>& out);
    void sendRelayOpen(std::vector<Datagram>& out);

    Endpoint server_;
    std::uint32_t version_;
    Endpoint local_;
    std::optional<rendezvous::MatchCode> joinCode_;
    std::optional<rendezvous::MatchCode> code_;
    std::map<std::uint64_t, std::uint64_t> cookies_;  // by endpoint: what each server asked for
    double started_;
    double lastRequest_ = -1e9, lastRefresh_ = -1e9, lastPunch_ = -1e9, lastRelayOpen_ = -1e9;
    bool resendNow_ = false;
    bool busy_ = false;
    bool linkUp_ = false;
    bool ignorePunches_ = false;
    std::optional<rendezvous::Introduce> introduction_;
    double introducedAt_ = 0;
    std::optional<Endpoint> target_;
    std::vector<Endpoint> answers_;  // the host's answers to punches heard since the last tick
    bool relayReady_ = false;
    double relaySince_ = -1;
    ServerFailure failure_ = ServerFailure::none;
    std::uint32_t hostVersion_ = 0;
};

}  // namespace rvx::net
