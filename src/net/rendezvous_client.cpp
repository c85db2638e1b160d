#include "net/rendezvous_client.h"

namespace rvx::net {
namespace {

using namespace rendezvous;

// A request the server has not answered goes again this often; after 5 s it has no answer.
constexpr double RequestInterval = 0.25;
constexpr double ServerPatience = 5;
// A host tells the server it is still there this often: its code stays, and so do the NAT
// mappings to the server, which routers drop after 30 s of quiet.
constexpr double RefreshInterval = 10;
// Punches go every 20 ms for 3 s; then the match falls back to the relay.
constexpr double PunchInterval = 0.020;
constexpr double DirectSeconds = 3;
// The host stops asking for the relay after this long: its joiner has gone, or got through.
constexpr double HostRelaySeconds = 10;
// Punches answered at one pass, at most.
constexpr std::size_t MostAnswers = 8;

std::uint64_t keyOf(const Endpoint& e) { return (std::uint64_t{e.address} << 16) | e.port; }

void add(std::vector<Datagram>& out, const Endpoint& to, const Message& m) { out.push_back({to, encode(m)}); }

}  // namespace

RendezvousClient::RendezvousClient(Endpoint server, std::uint32_t version, Endpoint local, std::optional<MatchCode> joinCode,
                                   double now)
    : server_(server), version_(version), local_(local), joinCode_(joinCode), started_(now) {}

std::uint64_t RendezvousClient::cookieFor(const Endpoint& e) const {
    const auto it = cookies_.find(keyOf(e));
    return it == cookies_.end() ? 0 : it->second;
}

std::optional<Endpoint> RendezvousClient::relay() const {
    if (!introduction_) return std::nullopt;
    return introduction_->relay.empty() ? server_ : introduction_->relay;
}

void RendezvousClient::receive(double now, const Endpoint& from, std::span<const std::uint8_t> bytes) {
    const std::optional<Message> m = decode(bytes);
    if (!m) return;
    if (const auto* p = std::get_if<Punch>(&*m)) {
        // The other player, by the token only the two of them were told. The host answers each
        // punch where it came from: that way is open now, whatever the endpoints the server knew.
        if (!introduction_ || p->token != introduction_->token || ignorePunches_) return;
        if (host() && !linkUp_ && answers_.size() < MostAnswers) answers_.push_back(from);
        if (!host() && !target_ && relaySince_ < 0) target_ = from;
        return;
    }
    // Everything else comes from a server: this one, or the relay of the introduction.
    const std::optional<Endpoint> relayAt = relay();
    if (!(from == server_) && !(relayAt && from == *relayAt)) return;
    answered(now, from, *m);
}

void RendezvousClient::answered(double now, const Endpoint& from, const Message& m) {
    if (const auto* c = std::get_if<Challenge>(&m)) {
        cookies_[keyOf(from)] = c->cookie;
        resendNow_ = true;
    } else if (const auto* r = std::get_if<Registered>(&m)) {
        if (host() && failure_ == ServerFailure::none) code_ = r->code;
    } else if (const auto* i = std::get_if<Introduce>(&m)) {
        if (host() ? code_ && i->code == *code_ : i->code == *joinCode_) introduced(now, *i);
    } else if (const auto* f = std::get_if<Refused>(&m)) {
        switch (f->reason) {
            case Refusal::unknownCode: failWith(ServerFailure::unknownCode); break;
            case Refusal::version:
                hostVersion_ = f->hostVersion;
                failWith(ServerFailure::version);
                break;
            case Refusal::matchFull: failWith(ServerFailure::matchFull); break;
            case Refusal::tooMany: failWith(ServerFailure::tooMany); break;
            case Refusal::serverFull:
                // The registration, or the relay of a match set up already.
                if (introduction_) {
                    if (!host()) failWith(ServerFailure::relayRefused);
                } else {
                    failWith(ServerFailure::serverFull);
                }
                break;
        }
    } else if (const auto* ready = std::get_if<RelayReady>(&m)) {
        if (introduction_ && ready->token == introduction_->token && !linkUp_) {
            relayReady_ = true;
            if (!host()) target_ = relay();
        }
    }
}

void RendezvousClient::introduced(double now, const Introduce& m) {
    if (introduction_ && introduction_->token == m.token) return;  // the same one again
    introduction_ = m;
    introducedAt_ = now;
    linkUp_ = false;
    relayReady_ = false;
    relaySince_ = -1;
    if (!host()) target_.reset();
}

void RendezvousClient::tick(double now, std::vector<Datagram>& out) {
    if (failure_ != ServerFailure::none) return;
    const bool waitingForServer = host() ? !code_ : !introduction_;
    if (waitingForServer) {
        if (now - started_ > ServerPatience) {
            failWith(ServerFailure::silent);
            return;
        }
        if (resendNow_ || now - lastRequest_ >= RequestInterval) sendRequest(now, out);
    } else if (host() && (resendNow_ || now - lastRefresh_ >= RefreshInterval)) {
        sendRequest(now, out);
        lastRefresh_ = now;
    }
    resendNow_ = false;
    if (!introduction_ || linkUp_) return;
    for (const Endpoint& to : answers_) add(out, to, Punch{introduction_->token});
    answers_.clear();
    const double since = now - introducedAt_;
    // A side without an address of its own (a web page, whose datagrams go through the server's
    // WebSocket) or an other side without a public endpoint cannot meet directly.
    const bool directPossible = local_.address != 0 && !introduction_->otherPublic.empty();
    if (directPossible && since < DirectSeconds && now - lastPunch_ >= PunchInterval) {
        sendPunches(out);
        lastPunch_ = now;
    }
    // The host asks for the relay at once, so that it is ready when its joiner gives up on a
    // direct path; the joiner only once it has, or at once when there is none.
    const bool wantRelay = host() ? since < HostRelaySeconds : since >= DirectSeconds || !directPossible;
    if (wantRelay && !relayReady_ && now - lastRelayOpen_ >= RequestInterval) {
        if (relaySince_ < 0) {
            relaySince_ = now;
            if (!host()) target_.reset();
        }
        if (!host() && now - relaySince_ > ServerPatience) {
            failWith(ServerFailure::silent);
            return;
        }
        sendRelayOpen(out);
        lastRelayOpen_ = now;
    }
}

void RendezvousClient::sendRequest(double now, std::vector<Datagram>& out) {
    if (host()) {
        add(out, server_, Register{version_, local_, cookieFor(server_), code_, busy_});
    } else {
        add(out, server_, Join{version_, local_, cookieFor(server_), *joinCode_, server_});
    }
    lastRequest_ = now;
}

void RendezvousClient::sendPunches(std::vector<Datagram>& out) {
    const Punch punch{introduction_->token};
    // The local endpoint first: on one network the two meet without their router.
    if (!introduction_->otherLocal.empty() && !(introduction_->otherLocal == introduction_->otherPublic)) {
        add(out, introduction_->otherLocal, punch);
    }
    add(out, introduction_->otherPublic, punch);
}

void RendezvousClient::sendRelayOpen(std::vector<Datagram>& out) {
    const Endpoint at = *relay();
    add(out, at, RelayOpen{introduction_->token, cookieFor(at)});
}

std::optional<Datagram> RendezvousClient::goodbye() const {
    if (!code_) return std::nullopt;
    return Datagram{server_, encode(Unregister{*code_, cookieFor(server_)})};
}

}  // namespace rvx::net
