// A MatchService driven as its socket would drive it, on a clock the test moves: datagrams in from
// endpoints, the answers decoded, and its log lines kept.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "match_service.h"

namespace rvx::rendezvous {
inline void PrintTo(const Endpoint& e, std::ostream* out) { *out << e.text(); }
}  // namespace rvx::rendezvous

namespace rvx::server::test {

using namespace rendezvous;

constexpr std::uint32_t Version = 7;

// Limits that stay out of the way: tests of a limit set it low themselves.
inline ServiceLimits roomyLimits() {
    ServiceLimits limits;
    limits.controlRate = 1e6;
    limits.controlBurst = 1e6;
    return limits;
}

inline Endpoint at(std::uint32_t address, std::uint16_t port) { return {address, port}; }
// Public endpoints of a few machines, and the local one each says it has.
inline const Endpoint HostA = at(0xC6336401, 40001);    // 198.51.100.1
inline const Endpoint HostB = at(0xC6336402, 40002);    // 198.51.100.2
inline const Endpoint JoinerA = at(0xCB007105, 50005);  // 203.0.113.5
inline const Endpoint JoinerB = at(0xCB007106, 50006);  // 203.0.113.6
inline const Endpoint Stranger = at(0xCB007107, 50007);
// Web pages, on the endpoints of their connections.
inline const Endpoint PageA = pageEndpoint(1);
inline const Endpoint PageB = pageEndpoint(2);
inline const Endpoint PageC = pageEndpoint(0xFFFFFF);
inline Endpoint localOf(const Endpoint& e) { return {0xC0A80000 | (e.address & 0xFF), static_cast<std::uint16_t>(e.port + 1)}; }
// Where a joiner addressed the server.
inline const Endpoint ServerAddress = at(0xC0000201, DefaultServerPort);

struct Answer {
    Endpoint to;
    Message message;
};

template <class T>
std::optional<T> as(const Answer& a) {
    if (const T* t = std::get_if<T>(&a.message)) return *t;
    return std::nullopt;
}

class Harness {
public:
    explicit Harness(ServiceLimits limits = roomyLimits(), Directory* directory = nullptr, std::string id = "local",
                     std::array<std::uint64_t, 2> key = {0x0123456789abcdefULL, 0xfedcba9876543210ULL})
        : cookies(key), service(limits, cookies, [this](const std::string& line) { log.push_back(line); }, directory, std::move(id)) {}

    // One datagram in; every answer must be a well-formed message.
    std::vector<Answer> send(const Endpoint& from, std::span<const std::uint8_t> bytes) {
        std::vector<Outgoing> out;
        service.receive(now, from, bytes, out);
        return decoded(out);
    }
    std::vector<Answer> send(const Endpoint& from, const Message& m) { return send(from, encode(m)); }

    // As a client does it: without a cookie first, then again with the one the challenge gave.
    std::vector<Answer> request(const Endpoint& from, Message m) {
        setCookie(m, 0);
        const std::vector<Answer> first = send(from, m);
        if (first.size() != 1 || !as<Challenge>(first[0])) {
            ADD_FAILURE() << "no challenge for a datagram without a cookie";
            return first;
        }
        setCookie(m, as<Challenge>(first[0])->cookie);
        return send(from, m);
    }

    // A host registered with a new code.
    MatchCode registerHost(const Endpoint& host, std::uint32_t version = Version) {
        const std::vector<Answer> out = request(host, Register{version, localOf(host), 0, std::nullopt, false});
        if (out.size() != 1 || !as<Registered>(out[0])) {
            ADD_FAILURE() << "not registered";
            return MatchCode{};
        }
        return as<Registered>(out[0])->code;
    }
    std::vector<Answer> refresh(const Endpoint& host, const MatchCode& code, bool busy = false) {
        return request(host, Register{Version, localOf(host), 0, code, busy});
    }
    std::vector<Answer> join(const Endpoint& joiner, const MatchCode& code, std::uint32_t version = Version) {
        return request(joiner, Join{version, localOf(joiner), 0, code, ServerAddress});
    }
    std::vector<Answer> openRelay(const Endpoint& side, std::uint64_t token) { return request(side, RelayOpen{token, 0}); }
    // An Unregister has no answer, not even a challenge: its cookie is the one the host was given.
    std::vector<Answer> unregister(const Endpoint& host, const MatchCode& code) {
        return send(host, Unregister{code, cookieFor(host)});
    }
    std::uint64_t cookieFor(const Endpoint& from) const { return cookies.cookieFor(from, now); }
    // The token of a match set up between the two.
    std::uint64_t setUpMatch(const Endpoint& host, const Endpoint& joiner, MatchCode* code = nullptr) {
        const MatchCode c = registerHost(host);
        if (code) *code = c;
        const std::vector<Answer> out = join(joiner, c);
        if (out.empty() || !as<Introduce>(out[0])) {
            ADD_FAILURE() << "no introduction";
            return 0;
        }
        return as<Introduce>(out[0])->token;
    }
    std::uint64_t relayMatch(const Endpoint& host, const Endpoint& joiner) {
        const std::uint64_t token = setUpMatch(host, joiner);
        openRelay(host, token);
        const std::vector<Answer> ready = openRelay(joiner, token);
        EXPECT_EQ(ready.size(), 2u) << "no relay";
        return token;
    }

    std::vector<Answer> tick() {
        std::vector<Outgoing> out;
        service.tick(now, out);
        return decoded(out);
    }
    // Moves the clock in steps of a second, as the server's ticks would, without a word from anyone.
    void wait(double seconds) {
        for (const double until = now + seconds; now < until;) {
            now = std::min(until, now + 1);
            tick();
        }
    }

    bool logged(const std::string& text) const {
        for (const std::string& line : log) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    double now = 1000;
    std::vector<std::string> log;
    CookieJar cookies;  // the service's key: what a client would have been given
    MatchService service;

private:
    static void setCookie(Message& m, std::uint64_t cookie) {
        std::visit(
            [cookie](auto& body) {
                if constexpr (requires { body.cookie; }) body.cookie = cookie;
            },
            m);
    }
    static std::vector<Answer> decoded(const std::vector<Outgoing>& out) {
        std::vector<Answer> answers;
        for (const Outgoing& o : out) {
            const std::optional<Message> m = decode(o.bytes);
            if (!m) {
                ADD_FAILURE() << "the service sent a datagram that is no message";
                continue;
            }
            answers.push_back({o.to, *m});
        }
        return answers;
    }
};

}  // namespace rvx::server::test
