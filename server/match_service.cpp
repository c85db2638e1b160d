#include "match_service.h"

#include <random>

namespace rvx::server {
namespace {

using namespace rendezvous;

// A joiner introduced this long ago still holds the match, so that a second one is refused.
constexpr double IntroductionSeconds = 10;
// Room in the tables of the rate limits: a flood from many addresses costs no more than this.
constexpr std::size_t RateKeys = 65536;

std::string key(const MatchCode& code) { return std::string(code.data(), code.size()); }
// A code kept as its key, as the log shows it: "ABCD-EFGH".
std::string shown(const std::string& key) { return key.substr(0, 4) + "-" + key.substr(4); }

// A side in the log: a page by its connection's number.
std::string named(const Endpoint& e) { return isPage(e) ? "page " + std::to_string(e.address) : e.text(); }

// A side's endpoints as the other side is told them: none for a page, which only the relay reaches.
Endpoint reachable(const Endpoint& publicEndpoint, const Endpoint& e) { return isPage(publicEndpoint) ? Endpoint{} : e; }

void reply(std::vector<Outgoing>& out, const Endpoint& to, const Message& m) { out.push_back({to, encode(m)}); }

std::uint64_t randomBits() {
    thread_local std::random_device random;
    return (std::uint64_t{random()} << 32) ^ random();
}

}  // namespace

MatchService::MatchService(ServiceLimits limits, CookieJar cookies, Log log, Directory* directory, std::string server)
    : limits_(limits),
      cookies_(cookies),
      log_(std::move(log)),
      directory_(directory),
      server_(std::move(server)),
      control_(limits.controlRate, limits.controlBurst, RateKeys),
      relayRate_(limits.relayRate, limits.relayBurst, RateKeys) {}

std::uint64_t MatchService::newToken() {
    std::uint64_t token = 0;
    while (token == 0 || relays_.count(token)) token = randomBits();
    return token;
}

bool MatchService::verified(double now, const Endpoint& from, std::uint64_t cookie, std::vector<Outgoing>& out) {
    if (cookies_.valid(from, cookie, now)) return true;
    ++counters_.unverified;
    reply(out, from, Challenge{cookies_.cookieFor(from, now)});
    return false;
}

void MatchService::receive(double now, const Endpoint& from, std::span<const std::uint8_t> bytes, std::vector<Outgoing>& out) {
    if (!control_.allow(from.address, now)) {
        ++counters_.limited;
        return;
    }
    const std::optional<Message> m = decode(bytes);
    if (!m) {
        ++counters_.malformed;
        return;
    }
    if (const auto* r = std::get_if<Register>(&*m)) {
        if (verified(now, from, r->cookie, out)) registerHost(now, from, *r, out);
    } else if (const auto* j = std::get_if<Join>(&*m)) {
        if (verified(now, from, j->cookie, out)) join(now, from, *j, out);
    } else if (const auto* o = std::get_if<RelayOpen>(&*m)) {
        if (verified(now, from, o->cookie, out)) openRelay(now, from, *o, out);
    } else if (const auto* u = std::get_if<Unregister>(&*m)) {
        if (cookies_.valid(from, u->cookie, now)) unregister(from, *u);
        else ++counters_.unverified;
    } else {
        ++counters_.malformed;  // only a server sends the others
    }
}

HostRecord MatchService::recordOf(const Host& host, double now) const {
    // Taken as this server's own joiners find it: while it has a second player, and for a while
    // after an introduction. Not until the match it was introduced to ends, since that match may
    // never have begun.
    const bool taken = host.busy || now - host.introducedAt < IntroductionSeconds;
    return HostRecord{host.publicEndpoint, host.localEndpoint, host.version, taken, server_};
}

void MatchService::registerHost(double now, const Endpoint& from, const Register& m, std::vector<Outgoing>& out) {
    if (m.code) {
        const auto it = hosts_.find(key(*m.code));
        if (it != hosts_.end() && it->second.publicEndpoint == from) {
            Host& h = it->second;
            h.lastHeard = now;
            h.localEndpoint = m.local;
            h.version = m.version;
            if (h.busy && !m.busy && h.playing) {
                h.playing = false;
                say("match " + codeText(*m.code) + " ended");
            }
            h.busy = m.busy;
            if (directory_) directory_->refresh(*m.code, recordOf(h, now));
            reply(out, from, Registered{*m.code, from});
            return;
        }
    }
    if (hosts_.size() >= limits_.mostCodes) {
        reply(out, from, Refused{Refusal::serverFull, 0});
        return;
    }
    std::size_t& fromHere = perAddress_[from.address];
    if (fromHere >= limits_.mostPerAddress) {
        reply(out, from, Refused{Refusal::tooMany, 0});
        return;
    }
    Host h;
    h.publicEndpoint = from;
    h.localEndpoint = m.local;
    h.version = m.version;
    h.busy = m.busy;
    h.lastHeard = now;
    // A host that comes back after the server has forgotten it (a restart, say) keeps its code
    // when nobody else has it: its player may have told the code already.
    std::optional<MatchCode> code;
    if (m.code && !hosts_.count(key(*m.code)) && (!directory_ || directory_->claim(*m.code, recordOf(h, now)))) code = m.code;
    for (int tries = 0; !code && tries < 16; ++tries) {
        const MatchCode fresh = codeFromBits(randomBits());
        if (!hosts_.count(key(fresh)) && (!directory_ || directory_->claim(fresh, recordOf(h, now)))) code = fresh;
    }
    if (!code) {
        reply(out, from, Refused{Refusal::serverFull, 0});
        return;
    }
    ++fromHere;
    hosts_.emplace(key(*code), h);
    say("code " + codeText(*code) + " registered by " + named(from));
    reply(out, from, Registered{*code, from});
}

void MatchService::join(double now, const Endpoint& from, const Join& m, std::vector<Outgoing>& out) {
    const auto it = hosts_.find(key(m.code));
    if (it == hosts_.end()) {
        if (!joinRemote(now, from, m, out)) reply(out, from, Refused{Refusal::unknownCode, 0});
        return;
    }
    Host& h = it->second;
    if (m.version != h.version) {
        reply(out, from, Refused{Refusal::version, h.version});
        return;
    }
    const bool recent = now - h.introducedAt < IntroductionSeconds;
    if (recent && h.joiner == from) {
        // The same joiner asking again: its answer was lost.
        reply(out, from, h.joinerIntroduction);
        return;
    }
    if (h.busy || recent) {
        reply(out, from, Refused{Refusal::matchFull, 0});
        return;
    }
    h.joiner = from;
    h.introducedAt = now;
    h.playing = true;
    h.token = newToken();
    const Introduce toHost{h.token, m.code, reachable(from, from), reachable(from, m.local), {}};
    relays_.emplace(h.token, Relay{key(m.code), {}, 0, false, now, h.publicEndpoint, toHost});
    h.joinerIntroduction =
        Introduce{h.token, m.code, reachable(h.publicEndpoint, h.publicEndpoint), reachable(h.publicEndpoint, h.localEndpoint), {}};
    reply(out, from, h.joinerIntroduction);
    reply(out, h.publicEndpoint, toHost);
    if (directory_) directory_->refresh(m.code, recordOf(h, now));
    say("match " + codeText(m.code) + " set up: host " + named(h.publicEndpoint) + ", joiner " + named(from));
}

// A code another server holds: this server introduces the joiner, asks that server to tell its
// host, and relays the match itself should it come to that.
bool MatchService::joinRemote(double now, const Endpoint& from, const Join& m, std::vector<Outgoing>& out) {
    if (!directory_) return false;
    const std::string k = key(m.code);
    if (const auto known = remoteJoins_.find(k); known != remoteJoins_.end() && now - known->second.at < IntroductionSeconds) {
        if (known->second.joiner == from) {
            reply(out, from, known->second.introduction);
        } else {
            reply(out, from, Refused{Refusal::matchFull, 0});
        }
        return true;
    }
    const std::optional<HostRecord> host = directory_->find(m.code);
    if (!host) return false;
    if (m.version != host->version) {
        reply(out, from, Refused{Refusal::version, host->version});
        return true;
    }
    if (host->busy) {
        reply(out, from, Refused{Refusal::matchFull, 0});
        return true;
    }
    const std::uint64_t token = newToken();
    relays_.emplace(token, Relay{k, {}, 0, false, now, {}, std::nullopt});
    const Introduce toJoiner{token, m.code, reachable(host->publicEndpoint, host->publicEndpoint),
                             reachable(host->publicEndpoint, host->localEndpoint), {}};
    remoteJoins_[k] = RemoteJoin{from, now, toJoiner};
    reply(out, from, toJoiner);
    directory_->introduce(host->server, Introduction{m.code, token, from, m.local, m.server});
    say("match " + codeText(m.code) + " set up: host " + named(host->publicEndpoint) + " on server " + host->server +
        ", joiner " + named(from));
    return true;
}

void MatchService::openRelay(double now, const Endpoint& from, const RelayOpen& m, std::vector<Outgoing>& out) {
    const auto it = relays_.find(m.token);
    if (it == relays_.end()) return;  // unknown or over: the side will hear nothing and give up
    Relay& r = it->second;
    const bool known = (r.opened > 0 && r.sides[0] == from) || (r.opened > 1 && r.sides[1] == from);
    if (!known) {
        if (r.opened == 2) return;
        if (r.opened == 1 && activeRelays_ >= limits_.mostRelays) {
            reply(out, from, Refused{Refusal::serverFull, 0});
            reply(out, r.sides[0], Refused{Refusal::serverFull, 0});
            return;
        }
        r.sides[r.opened++] = from;
    }
    r.lastUsed = now;
    if (r.opened < 2) {
        // The joiner asks and the host has not: its introduction may have been lost, and
        // without it the host neither punches nor asks for the relay.
        if (r.hostIntroduction && !(from == r.host)) reply(out, r.host, *r.hostIntroduction);
        return;
    }
    if (!r.active) {
        r.active = true;
        ++activeRelays_;
        relayOf_[r.sides[0]] = m.token;
        relayOf_[r.sides[1]] = m.token;
        say("match " + shown(r.code) + " relayed between " + named(r.sides[0]) + " and " +
            named(r.sides[1]));
    }
    reply(out, r.sides[0], RelayReady{m.token});
    reply(out, r.sides[1], RelayReady{m.token});
}

std::optional<Endpoint> MatchService::relayTarget(double now, const Endpoint& from) {
    const auto it = relayOf_.find(from);
    if (it == relayOf_.end()) {
        ++counters_.malformed;
        return std::nullopt;
    }
    if (!relayRate_.allow((std::uint64_t{from.address} << 16) | from.port, now)) {
        ++counters_.limited;
        return std::nullopt;
    }
    Relay& r = relays_.at(it->second);
    r.lastUsed = now;
    ++counters_.relayed;
    return r.sides[0] == from ? r.sides[1] : r.sides[0];
}

void MatchService::unregister(const Endpoint& from, const Unregister& m) {
    const auto it = hosts_.find(key(m.code));
    if (it != hosts_.end() && it->second.publicEndpoint == from) forget(it->first, "host left");
}

void MatchService::forget(const std::string& k, const char* why) {
    const auto it = hosts_.find(k);
    if (it == hosts_.end()) return;
    const std::string code = shown(k);
    if (it->second.playing) say("match " + code + " ended");
    say("code " + code + " ended: " + why);
    if (auto n = perAddress_.find(it->second.publicEndpoint.address); n != perAddress_.end() && --n->second == 0) perAddress_.erase(n);
    if (directory_) {
        MatchCode c{};
        std::copy(k.begin(), k.end(), c.begin());
        directory_->release(c);
    }
    hosts_.erase(it);
}

void MatchService::endRelay(std::unordered_map<std::uint64_t, Relay>::iterator it) {
    Relay& r = it->second;
    if (r.active) {
        --activeRelays_;
        // A side may be in a newer relay by now (a host's next match): that one stays.
        for (const Endpoint& side : r.sides) {
            if (const auto s = relayOf_.find(side); s != relayOf_.end() && s->second == it->first) relayOf_.erase(s);
        }
        say("match " + shown(r.code) + " relay ended");
    }
    relays_.erase(it);
}

void MatchService::disconnected(const Endpoint& side) {
    // Only an address that holds codes has any to give back.
    if (perAddress_.count(side.address)) {
        std::vector<std::string> theirs;
        for (const auto& [k, h] : hosts_) {
            if (h.publicEndpoint == side) theirs.push_back(k);
        }
        for (const std::string& k : theirs) forget(k, "its page closed");
    }
    for (auto it = relays_.begin(); it != relays_.end();) {
        const auto next = std::next(it);
        const Relay& r = it->second;
        const bool opened = (r.opened > 0 && r.sides[0] == side) || (r.opened > 1 && r.sides[1] == side);
        if (opened || (r.hostIntroduction && r.host == side)) endRelay(it);
        it = next;
    }
}

void MatchService::tick(double now, std::vector<Outgoing>& out) {
    if (directory_) {
        for (const Introduction& i : directory_->introductionsFor(server_)) {
            const auto it = hosts_.find(key(i.code));
            if (it == hosts_.end()) continue;
            Host& h = it->second;
            h.introducedAt = now;
            h.joiner = i.joinerPublic;
            h.playing = true;
            reply(out, h.publicEndpoint,
                  Introduce{i.token, i.code, reachable(i.joinerPublic, i.joinerPublic), reachable(i.joinerPublic, i.joinerLocal), i.relay});
        }
    }
    if (now - lastTick_ < 1) return;
    lastTick_ = now;
    std::vector<std::string> quiet;
    for (const auto& [k, h] : hosts_) {
        if (now - h.lastHeard > limits_.idleSeconds) quiet.push_back(k);
    }
    for (const std::string& k : quiet) forget(k, "idle for 10 minutes");
    for (auto it = relays_.begin(); it != relays_.end();) {
        const auto next = std::next(it);
        if (now - it->second.lastUsed > limits_.relayIdleSeconds) endRelay(it);
        it = next;
    }
    std::erase_if(remoteJoins_, [&](const auto& entry) { return now - entry.second.at > IntroductionSeconds; });
}

}  // namespace rvx::server
