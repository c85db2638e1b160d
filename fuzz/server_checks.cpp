// The match server's decoder, and the server's logic behind it: what anyone on the internet may
// send it.
#include <algorithm>
#include <map>
#include <variant>

#include "directory.h"
#include "match_service.h"
#include "reader_checks.h"
#include "rendezvous/wire.h"

namespace rvx::fuzz {
namespace {

using namespace rendezvous;

std::string checkInRange(const Message& m) {
    const MatchCode* code = nullptr;
    if (const auto* r = std::get_if<Register>(&m); r && r->code) code = &*r->code;
    if (const auto* r = std::get_if<Registered>(&m)) code = &r->code;
    if (const auto* j = std::get_if<Join>(&m)) code = &j->code;
    if (const auto* i = std::get_if<Introduce>(&m)) code = &i->code;
    if (const auto* u = std::get_if<Unregister>(&m)) code = &u->code;
    if (code && !validCode(*code)) return "a code outside the alphabet";
    if (const auto* f = std::get_if<Refused>(&m)) {
        const auto reason = static_cast<int>(f->reason);
        if (reason < 1 || reason > 5) return "a refusal of no known reason";
    }
    return "";
}

// The directory two servers share, in memory.
class MemoryDirectory : public server::Directory {
public:
    bool claim(const MatchCode& code, const server::HostRecord& host) override {
        return codes_.emplace(key(code), host).second;
    }
    void refresh(const MatchCode& code, const server::HostRecord& host) override { codes_[key(code)] = host; }
    void release(const MatchCode& code) override { codes_.erase(key(code)); }
    std::optional<server::HostRecord> find(const MatchCode& code) override {
        const auto it = codes_.find(key(code));
        if (it == codes_.end()) return std::nullopt;
        return it->second;
    }
    void introduce(const std::string& server, const server::Introduction& introduction) override {
        inboxes_[server].push_back(introduction);
    }
    std::vector<server::Introduction> introductionsFor(const std::string& server) override {
        std::vector<server::Introduction> taken;
        taken.swap(inboxes_[server]);
        return taken;
    }

private:
    static std::string key(const MatchCode& code) { return std::string(code.begin(), code.end()); }
    std::map<std::string, server::HostRecord> codes_;
    std::map<std::string, std::vector<server::Introduction>> inboxes_;
};

// Two addresses with two ports each, and a third address.
constexpr Endpoint Senders[] = {{0xC6336401, 1000}, {0xC6336401, 1001}, {0xCB007105, 1000}, {0xCB007105, 2000}, {0xCB007109, 3000}};
constexpr double Steps[] = {0, 0.001, 0.5, 1, 5, 11, 31, 601};
// A datagram is answered with no more than this many, none more than twice as long: no sender
// can make the server send much more than it sent. (A joiner's request for the relay may bring
// its host the introduction again, 38 bytes for 20.)
constexpr std::size_t MostAnswers = 2, MostGrowth = 2;

bool known(const Endpoint& e) { return std::find(std::begin(Senders), std::end(Senders), e) != std::end(Senders); }

struct Server {
    explicit Server(std::array<std::uint64_t, 2> key, MemoryDirectory& directory, const char* id)
        : cookies(key),
          service(limits(), cookies, [this](const std::string& line) { log.push_back(line); }, &directory, id) {}
    static server::ServiceLimits limits() {
        server::ServiceLimits l;
        l.mostCodes = 6;
        l.mostPerAddress = 3;
        l.mostRelays = 1;
        return l;
    }
    server::CookieJar cookies;
    std::vector<std::string> log;
    server::MatchService service;
};

template <class T>
void remember(std::vector<T>& seen, const T& value) {
    if (seen.size() < 16 && std::find(seen.begin(), seen.end(), value) == seen.end()) seen.push_back(value);
}

// What the server answered: only well-formed messages to the endpoints that wrote to it.
std::string checkAnswers(const std::vector<server::Outgoing>& out, std::vector<MatchCode>& codes, std::vector<std::uint64_t>& tokens) {
    for (const server::Outgoing& o : out) {
        if (!known(o.to)) return "an answer to an endpoint that never wrote (one named inside a datagram?)";
        const std::optional<Message> m = decode(o.bytes);
        if (!m) return "an answer that is no message";
        if (const auto* r = std::get_if<Registered>(&*m)) remember(codes, r->code);
        if (const auto* i = std::get_if<Introduce>(&*m)) remember(tokens, i->token);
    }
    return "";
}

std::optional<std::uint64_t> cookieOf(const Message& m) {
    std::optional<std::uint64_t> cookie;
    std::visit(
        [&](const auto& body) {
            if constexpr (requires { body.cookie; }) cookie = body.cookie;
        },
        m);
    return cookie;
}

// A datagram the fuzzer wrote with stand-ins for what only the server's answers tell: cookie 1
// for this endpoint's cookie, codes 0000000N for the Nth code registered, tokens below 16 for
// the Nth match introduced.
Message withStandIns(Message m, std::uint64_t cookie, const std::vector<MatchCode>& codes, const std::vector<std::uint64_t>& tokens) {
    auto code = [&](MatchCode& c) {
        if (!codes.empty() && std::all_of(c.begin(), c.end() - 1, [](char ch) { return ch == '0'; }) && c.back() >= '0' &&
            c.back() <= '9') {
            c = codes[static_cast<std::size_t>(c.back() - '0') % codes.size()];
        }
    };
    std::visit(
        [&](auto& body) {
            if constexpr (requires { body.cookie; }) {
                if (body.cookie == 1) body.cookie = cookie;
            }
            using T = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<T, Register>) {
                if (body.code) code(*body.code);
            } else if constexpr (std::is_same_v<T, Join> || std::is_same_v<T, Unregister>) {
                code(body.code);
            } else if constexpr (std::is_same_v<T, RelayOpen>) {
                if (!tokens.empty() && body.token < 16) body.token = tokens[body.token % tokens.size()];
            }
        },
        m);
    return m;
}

std::string checkLog(const std::vector<std::string>& log) {
    for (const std::string& line : log) {
        if (line.empty() || !std::all_of(line.begin(), line.end(), [](char c) { return c >= ' ' && c <= '~'; })) {
            return "a log line with bytes from the network in it";
        }
    }
    return "";
}

}  // namespace

std::string checkRendezvousMessage(Input input) {
    const std::optional<Message> message = decode(input);
    if (!message) return "";
    if (!isRendezvous(input)) return "a message without the magic";
    // One message has one encoding: what was taken is exactly what it says, nothing over.
    const std::vector<std::uint8_t> again = encode(*message);
    if (again.size() != input.size() || !std::equal(again.begin(), again.end(), input.begin())) {
        return "a message decoded that encodes to other bytes";
    }
    return checkInRange(*message);
}

// The input once as one datagram from each sender; then as a run of datagrams, each a control
// byte (bits 0-2: the sender; 3: which of the two servers; 4-6: how far the clock moves first;
// 7: stand-ins filled in), a length byte and that many bytes.
std::string checkMatchService(Input input) {
    MemoryDirectory directory;
    Server servers[2] = {Server({1, 2}, directory, "a"), Server({3, 4}, directory, "b")};
    std::vector<MatchCode> codes;
    std::vector<std::uint64_t> tokens;
    double now = 1000;
    std::vector<server::Outgoing> out;

    auto deliver = [&](Server& s, const Endpoint& from, std::span<const std::uint8_t> bytes) -> std::string {
        if (!isRendezvous(bytes)) {
            const std::optional<Endpoint> to = s.service.relayTarget(now, from);
            if (to && (!known(*to) || *to == from)) return "a datagram relayed to an endpoint not in its match";
            return "";
        }
        const std::optional<Message> m = decode(bytes);
        const std::optional<std::uint64_t> cookie = m ? cookieOf(*m) : std::nullopt;
        const bool verified = cookie && s.cookies.valid(from, *cookie, now);
        out.clear();
        s.service.receive(now, from, bytes, out);
        if (out.size() > MostAnswers) return "more answers than a datagram may have";
        if (std::string failure = checkAnswers(out, codes, tokens); !failure.empty()) return failure;
        for (const server::Outgoing& o : out) {
            if (o.bytes.size() > bytes.size() * MostGrowth) return "an answer more than twice as long as the datagram";
            // Without the cookie the sender may not be who it says: a challenge to it, nothing else.
            if (!verified && (!(o.to == from) || !std::holds_alternative<Challenge>(*decode(o.bytes)))) {
                return "more than a challenge for a datagram without its cookie";
            }
        }
        return "";
    };

    for (const Endpoint& from : Senders) {
        if (std::string failure = deliver(servers[0], from, input); !failure.empty()) return failure;
    }
    for (std::size_t at = 0; at + 2 <= input.size();) {
        const std::uint8_t control = input[at];
        const std::size_t length = std::min<std::size_t>(input[at + 1], input.size() - at - 2);
        std::span<const std::uint8_t> bytes = input.subspan(at + 2, length);
        at += 2 + length;
        const Endpoint from = Senders[(control & 7) % std::size(Senders)];
        Server& s = servers[(control >> 3) & 1];
        if (const double step = Steps[(control >> 4) & 7]; step > 0) {
            now += step;
            for (Server& each : servers) {
                out.clear();
                each.service.tick(now, out);
                for (const server::Outgoing& o : out) {
                    const std::optional<Message> m = decode(o.bytes);
                    if (!m || !std::holds_alternative<Introduce>(*m)) return "a tick that sends anything but introductions";
                }
                if (std::string failure = checkAnswers(out, codes, tokens); !failure.empty()) return failure;
            }
        }
        std::vector<std::uint8_t> filled;
        if (control & 0x80) {
            if (const std::optional<Message> m = decode(bytes)) {
                filled = encode(withStandIns(*m, s.cookies.cookieFor(from, now), codes, tokens));
                bytes = filled;
            }
        }
        if (std::string failure = deliver(s, from, bytes); !failure.empty()) return failure;
        for (const Server& each : servers) {
            if (each.service.codes() > Server::limits().mostCodes) return "more codes than the limit";
            if (each.service.relays() > Server::limits().mostRelays) return "more relays than the limit";
        }
    }
    for (const Server& s : servers) {
        if (std::string failure = checkLog(s.log); !failure.empty()) return failure;
    }
    return "";
}

}  // namespace rvx::fuzz
