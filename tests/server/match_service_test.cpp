// The server's logic without a socket: the cookie that must come back before anything is kept,
// hosts under their codes and the limits on them, joiners introduced or refused, relays, what
// goes quiet being forgotten, the rate limits, and the lines the server logs.
#include <gtest/gtest.h>

#include <map>

#include "service_harness.h"

namespace rvx::server::test {
namespace {

TEST(Cookies, TheChallengesCookieHoldsForThisMinuteAndTheNextOnlyForItsEndpoint) {
    const CookieJar jar({1, 2});
    const double now = 61 * 60 + 59.5;  // the end of a minute
    const std::uint64_t cookie = jar.cookieFor(HostA, now);
    EXPECT_NE(cookie, 0u);  // 0 is what a client without one sends
    EXPECT_TRUE(jar.valid(HostA, cookie, now));
    EXPECT_TRUE(jar.valid(HostA, cookie, now + 60));
    EXPECT_FALSE(jar.valid(HostA, cookie, now + 120));
    EXPECT_FALSE(jar.valid({HostA.address, static_cast<std::uint16_t>(HostA.port + 1)}, cookie, now));
    EXPECT_FALSE(jar.valid({HostA.address + 1, HostA.port}, cookie, now));
    EXPECT_FALSE(jar.valid(HostA, 0, now));
    EXPECT_FALSE(CookieJar({1, 3}).valid(HostA, cookie, now)) << "another server's key";
}

TEST(Cookies, SipHashGivesTheReferenceValue) {
    // The reference implementation's vectors: key 00..0f, the 15 bytes 00..0e and no bytes.
    std::uint8_t message[15];
    for (std::uint8_t i = 0; i < 15; ++i) message[i] = i;
    EXPECT_EQ(sipHash24({0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL}, message, 15), 0xa129ca6149be45e5ULL);
    EXPECT_EQ(sipHash24({0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL}, message, 0), 0x726fdb47dd0e0e31ULL);
}

// Each request that makes the server keep something, sent without a cookie, with another
// endpoint's, with one two minutes old and with one altered: a challenge to the sender, and
// nothing kept, nothing sent to anyone else.
TEST(MatchService, NothingIsKeptForARequestWithoutItsCookie) {
    Harness h;
    const MatchCode code = h.registerHost(HostA);
    const std::uint64_t token = h.setUpMatch(HostB, JoinerB);
    const std::uint64_t othersCookie = h.cookieFor(Stranger);
    const std::uint64_t stale = h.cookies.cookieFor(JoinerA, h.now - 120);
    for (const std::uint64_t cookie : {std::uint64_t{0}, othersCookie, stale, h.cookieFor(JoinerA) ^ 2}) {
        const std::vector<Message> requests = {Register{Version, localOf(JoinerA), cookie, std::nullopt, false},
                                               Join{Version, localOf(JoinerA), cookie, code, ServerAddress},
                                               RelayOpen{token, cookie}};
        for (const Message& m : requests) {
            const std::vector<Answer> out = h.send(JoinerA, m);
            ASSERT_EQ(out.size(), 1u) << "kind " << m.index();
            EXPECT_EQ(out[0].to, JoinerA);
            ASSERT_TRUE(as<Challenge>(out[0]));
            EXPECT_EQ(as<Challenge>(out[0])->cookie, h.cookieFor(JoinerA));
        }
    }
    EXPECT_EQ(h.service.codes(), 2u);
    EXPECT_EQ(h.service.relays(), 0u);
    // JoinerA did not become a side of the relay: the two that were introduced still make it.
    EXPECT_TRUE(h.openRelay(HostB, token).empty());
    const std::vector<Answer> ready = h.openRelay(JoinerB, token);
    ASSERT_EQ(ready.size(), 2u);
    EXPECT_EQ(ready[0].to, HostB);
    EXPECT_EQ(ready[1].to, JoinerB);
    // The host of `code` has no joiner: the first one with its cookie is introduced.
    const std::vector<Answer> out = h.join(JoinerA, code);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(as<Introduce>(out[0]));
    // An Unregister without the cookie gets no answer, and the host stays.
    EXPECT_TRUE(h.send(HostA, Unregister{code, 0}).empty());
    EXPECT_EQ(h.service.codes(), 2u);
}

TEST(MatchService, ARegisteredHostKeepsItsCodeAsItRefreshes) {
    Harness h;
    const MatchCode code = h.registerHost(HostA);
    EXPECT_TRUE(validCode(code));
    EXPECT_TRUE(h.logged("code " + codeText(code) + " registered by 198.51.100.1:40001"));
    for (int i = 0; i < 3; ++i) {
        h.wait(10);
        const std::vector<Answer> out = h.refresh(HostA, code);
        ASSERT_EQ(out.size(), 1u);
        ASSERT_TRUE(as<Registered>(out[0]));
        EXPECT_EQ(as<Registered>(out[0])->code, code);
        EXPECT_EQ(as<Registered>(out[0])->seenAs, HostA);
    }
    EXPECT_EQ(h.service.codes(), 1u);
    // Another endpoint naming the code does not get it.
    const std::vector<Answer> other = h.refresh(HostB, code);
    ASSERT_EQ(other.size(), 1u);
    ASSERT_TRUE(as<Registered>(other[0]));
    EXPECT_NE(as<Registered>(other[0])->code, code);
    EXPECT_EQ(h.service.codes(), 2u);
}

TEST(MatchService, AHostThatGivesItsCodeBackOrFallsSilentIsForgotten) {
    Harness h;
    const MatchCode left = h.registerHost(HostA);
    const MatchCode quiet = h.registerHost(HostB);
    const MatchCode kept = h.registerHost(JoinerA);
    EXPECT_TRUE(h.unregister(HostA, left).empty());
    EXPECT_TRUE(h.logged("code " + codeText(left) + " ended: host left"));
    EXPECT_EQ(h.join(JoinerB, left).size(), 1u);
    for (int minute = 0; minute < 11; ++minute) {
        h.wait(59);
        h.refresh(JoinerA, kept);
    }
    h.wait(2);
    EXPECT_EQ(h.service.codes(), 1u);
    EXPECT_TRUE(h.logged("code " + codeText(quiet) + " ended: idle for 10 minutes"));
    EXPECT_FALSE(h.logged("code " + codeText(kept) + " ended"));
    const std::vector<Answer> gone = h.join(JoinerB, quiet);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(as<Refused>(gone[0])->reason, Refusal::unknownCode);
    // Back after it was forgotten (the server restarted, say): its player may have told the code.
    const std::vector<Answer> back = h.refresh(HostB, quiet);
    ASSERT_TRUE(as<Registered>(back.at(0)));
    EXPECT_EQ(as<Registered>(back[0])->code, quiet);
}

TEST(MatchService, HostsBeyondTheLimitsAreRefusedButThoseRegisteredKeepRefreshing) {
    struct Case {
        const char* name;
        std::size_t mostCodes, mostPerAddress;
        Endpoint third;  // after HostA and a second port of its address
        Refusal reason;
    };
    const Endpoint secondPort{HostA.address, 40100};
    const std::vector<Case> cases = {
        {"codes", 2, 10, HostB, Refusal::serverFull},
        {"per address", 10, 2, {HostA.address, 40200}, Refusal::tooMany},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceLimits limits = roomyLimits();
        limits.mostCodes = c.mostCodes;
        limits.mostPerAddress = c.mostPerAddress;
        Harness h(limits);
        const MatchCode first = h.registerHost(HostA);
        h.registerHost(secondPort);
        const std::vector<Answer> refused = h.request(c.third, Register{Version, {}, 0, std::nullopt, false});
        ASSERT_EQ(refused.size(), 1u);
        ASSERT_TRUE(as<Refused>(refused[0]));
        EXPECT_EQ(as<Refused>(refused[0])->reason, c.reason);
        EXPECT_EQ(h.service.codes(), 2u);
        EXPECT_TRUE(as<Registered>(h.refresh(HostA, first).at(0)));
        // A code given back makes room.
        h.unregister(HostA, first);
        EXPECT_TRUE(as<Registered>(h.request(c.third, Register{Version, {}, 0, std::nullopt, false}).at(0)));
    }
    // Another address is not held to the first one's limit.
    ServiceLimits limits = roomyLimits();
    limits.mostPerAddress = 1;
    Harness h(limits);
    h.registerHost(HostA);
    h.registerHost(HostB);
    EXPECT_EQ(h.service.codes(), 2u);
}

TEST(MatchService, AJoinerIsIntroducedToTheHostAndTheHostToIt) {
    Harness h;
    const MatchCode code = h.registerHost(HostA);
    const std::vector<Answer> out = h.join(JoinerA, code);
    ASSERT_EQ(out.size(), 2u);
    const std::optional<Introduce> toJoiner = as<Introduce>(out[0]), toHost = as<Introduce>(out[1]);
    ASSERT_TRUE(toJoiner && toHost);
    EXPECT_EQ(out[0].to, JoinerA);
    EXPECT_EQ(out[1].to, HostA);
    EXPECT_NE(toJoiner->token, 0u);
    EXPECT_EQ(toJoiner->token, toHost->token);
    EXPECT_EQ(toJoiner->code, code);
    EXPECT_EQ(toHost->code, code);
    EXPECT_EQ(toJoiner->otherPublic, HostA);
    EXPECT_EQ(toJoiner->otherLocal, localOf(HostA));
    EXPECT_EQ(toHost->otherPublic, JoinerA);
    EXPECT_EQ(toHost->otherLocal, localOf(JoinerA));
    EXPECT_TRUE(toJoiner->relay.empty() && toHost->relay.empty()) << "this server relays";
    EXPECT_TRUE(h.logged("match " + codeText(code) + " set up: host 198.51.100.1:40001, joiner 203.0.113.5:50005"));

    // Its answer lost, the joiner asks again: the same introduction, and nothing new to the host.
    h.now += 3;
    const std::vector<Answer> again = h.join(JoinerA, code);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].to, JoinerA);
    ASSERT_TRUE(as<Introduce>(again[0]));
    EXPECT_EQ(as<Introduce>(again[0])->token, toJoiner->token);
}

// A page (a WebSocket's endpoint) cannot be punched: whoever meets it is told no endpoints for
// it, whatever local one it claimed; it is told the other's as anyone is.
TEST(MatchService, APageIsIntroducedWithoutEndpoints) {
    const struct {
        Endpoint host, joiner;
    } cases[] = {{PageA, JoinerA}, {HostA, PageB}, {PageA, PageC}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host.text() + " and " + c.joiner.text());
        Harness h;
        const MatchCode code = h.registerHost(c.host);
        const std::vector<Answer> out = h.join(c.joiner, code);
        ASSERT_EQ(out.size(), 2u);
        const std::optional<Introduce> toJoiner = as<Introduce>(out[0]), toHost = as<Introduce>(out[1]);
        ASSERT_TRUE(toJoiner && toHost);
        EXPECT_EQ(out[1].to, c.host);
        EXPECT_EQ(toJoiner->otherPublic, isPage(c.host) ? Endpoint{} : c.host);
        EXPECT_EQ(toJoiner->otherLocal, isPage(c.host) ? Endpoint{} : localOf(c.host));
        EXPECT_EQ(toHost->otherPublic, isPage(c.joiner) ? Endpoint{} : c.joiner);
        EXPECT_EQ(toHost->otherLocal, isPage(c.joiner) ? Endpoint{} : localOf(c.joiner));
        // Asked again, the same; the relay then carries between the two endpoints as ever.
        h.now += 1;
        const std::vector<Answer> again = h.join(c.joiner, code);
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(as<Introduce>(again[0])->otherPublic, toJoiner->otherPublic);
        h.openRelay(c.host, toHost->token);
        EXPECT_EQ(h.openRelay(c.joiner, toHost->token).size(), 2u);
        EXPECT_EQ(h.service.relayTarget(h.now, c.joiner), c.host);
        EXPECT_EQ(h.service.relayTarget(h.now, c.host), c.joiner);
    }
}

// Two servers sharing their codes, in memory.
class MemoryDirectory : public Directory {
public:
    bool claim(const MatchCode& code, const HostRecord& host) override { return records_.emplace(codeText(code), host).second; }
    void refresh(const MatchCode& code, const HostRecord& host) override { records_[codeText(code)] = host; }
    void release(const MatchCode& code) override { records_.erase(codeText(code)); }
    std::optional<HostRecord> find(const MatchCode& code) override {
        const auto it = records_.find(codeText(code));
        return it == records_.end() ? std::nullopt : std::optional<HostRecord>(it->second);
    }
    void introduce(const std::string& server, const Introduction& i) override { inboxes_[server].push_back(i); }
    std::vector<Introduction> introductionsFor(const std::string& server) override { return std::exchange(inboxes_[server], {}); }

private:
    std::map<std::string, HostRecord> records_;
    std::map<std::string, std::vector<Introduction>> inboxes_;
};

TEST(MatchService, APageOnOneServerIsIntroducedWithoutEndpointsOnTheOther) {
    for (const auto& [host, joiner] : {std::pair{PageA, JoinerA}, std::pair{HostA, PageB}}) {
        SCOPED_TRACE(host.text() + " and " + joiner.text());
        MemoryDirectory directory;
        Harness one(roomyLimits(), &directory, "one"), two(roomyLimits(), &directory, "two");
        const MatchCode code = one.registerHost(host);
        const std::vector<Answer> out = two.join(joiner, code);
        ASSERT_EQ(out.size(), 1u);
        ASSERT_TRUE(as<Introduce>(out[0]));
        EXPECT_EQ(as<Introduce>(out[0])->otherPublic, isPage(host) ? Endpoint{} : host);
        EXPECT_EQ(as<Introduce>(out[0])->otherLocal, isPage(host) ? Endpoint{} : localOf(host));
        const std::vector<Answer> told = one.tick();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].to, host);
        ASSERT_TRUE(as<Introduce>(told[0]));
        EXPECT_EQ(as<Introduce>(told[0])->otherPublic, isPage(joiner) ? Endpoint{} : joiner);
        EXPECT_EQ(as<Introduce>(told[0])->otherLocal, isPage(joiner) ? Endpoint{} : localOf(joiner));
    }
}

// A page's connection closed: what it held goes, at once, and nothing else does.
TEST(MatchService, APageThatClosesGivesBackItsCodesAndEndsItsRelays) {
    Harness h;
    MatchCode pagesCode{};
    const std::uint64_t pagesMatch = h.setUpMatch(PageA, JoinerA, &pagesCode);
    h.openRelay(PageA, pagesMatch);
    h.openRelay(JoinerA, pagesMatch);
    const MatchCode secondCode = h.registerHost(PageA);
    h.relayMatch(HostB, JoinerB);
    // A page that asked for its relay alone, and a page host nobody has asked a relay for.
    const std::uint64_t alone = h.setUpMatch(HostA, PageB);
    h.openRelay(PageB, alone);
    const std::uint64_t unopened = h.setUpMatch(PageC, Stranger);
    ASSERT_EQ(h.service.codes(), 5u);
    ASSERT_EQ(h.service.relays(), 2u);

    h.service.disconnected(PageA);
    EXPECT_EQ(h.service.codes(), 3u);
    for (const MatchCode& code : {pagesCode, secondCode}) {
        const std::vector<Answer> out = h.join(Stranger, code);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(as<Refused>(out[0])->reason, Refusal::unknownCode);
    }
    EXPECT_TRUE(h.logged("code " + codeText(pagesCode) + " ended: its page closed"));
    EXPECT_TRUE(h.logged("relayed between page 1 and 203.0.113.5:50005"));
    EXPECT_EQ(h.service.relays(), 1u);
    EXPECT_FALSE(h.service.relayTarget(h.now, JoinerA)) << "nothing goes to the page's endpoint any more";
    EXPECT_TRUE(h.openRelay(JoinerA, pagesMatch).empty());
    EXPECT_EQ(h.service.relayTarget(h.now, JoinerB), HostB) << "another match goes on";

    h.service.disconnected(PageB);
    EXPECT_TRUE(h.openRelay(HostA, alone).empty()) << "the page's half of the relay is gone";
    EXPECT_EQ(h.service.codes(), 3u) << "a joiner has no code";
    h.service.disconnected(PageC);
    EXPECT_TRUE(h.openRelay(Stranger, unopened).empty()) << "nobody to introduce again";
    EXPECT_EQ(h.service.codes(), 2u);
    EXPECT_EQ(h.service.relayTarget(h.now, HostB), JoinerB);
    EXPECT_EQ(h.service.relays(), 1u);
}

TEST(MatchService, JoinersThatCannotPlayAreToldWhy) {
    Harness h;
    const MatchCode code = h.registerHost(HostA);
    auto refusal = [&](const Endpoint& joiner, const MatchCode& c, std::uint32_t version = Version) -> std::optional<Refused> {
        const std::vector<Answer> out = h.join(joiner, c, version);
        if (out.size() != 1 || out[0].to != joiner) return std::nullopt;
        return as<Refused>(out[0]);
    };
    MatchCode unknown = code;
    unknown[0] = unknown[0] == 'Z' ? 'Y' : 'Z';
    EXPECT_EQ(refusal(JoinerA, unknown)->reason, Refusal::unknownCode);
    const std::optional<Refused> version = refusal(JoinerA, code, Version + 1);
    EXPECT_EQ(version->reason, Refusal::version);
    EXPECT_EQ(version->hostVersion, Version);

    ASSERT_EQ(h.join(JoinerA, code).size(), 2u);
    h.now += 9.5;
    EXPECT_EQ(refusal(JoinerB, code)->reason, Refusal::matchFull) << "a second joiner while the first is on its way";
    h.now += 1;
    // The first joiner never came: the host, not busy, takes another.
    EXPECT_EQ(h.join(JoinerB, code).size(), 2u);
    h.now += 11;
    h.refresh(HostA, code, true);
    EXPECT_EQ(refusal(Stranger, code)->reason, Refusal::matchFull) << "the host says it has a second player";
    h.refresh(HostA, code, false);
    EXPECT_TRUE(h.logged("match " + codeText(code) + " ended"));
    EXPECT_EQ(h.join(Stranger, code).size(), 2u);
}

TEST(MatchService, BothSidesOpeningTheRelayMakeItReadyAndItCarriesOnlyBetweenThem) {
    Harness h;
    const std::uint64_t token = h.setUpMatch(HostA, JoinerA);
    EXPECT_TRUE(h.openRelay(HostA, token).empty()) << "ready only once both have asked";
    EXPECT_FALSE(h.service.relayTarget(h.now, HostA));
    const std::vector<Answer> ready = h.openRelay(JoinerA, token);
    ASSERT_EQ(ready.size(), 2u);
    EXPECT_EQ(ready[0].to, HostA);
    EXPECT_EQ(ready[1].to, JoinerA);
    EXPECT_EQ(as<RelayReady>(ready[0])->token, token);
    EXPECT_EQ(as<RelayReady>(ready[1])->token, token);
    EXPECT_EQ(h.service.relays(), 1u);
    EXPECT_TRUE(h.logged("relayed between 198.51.100.1:40001 and 203.0.113.5:50005"));
    // Asked again (a RelayReady lost): ready again, and still one relay.
    EXPECT_EQ(h.openRelay(HostA, token).size(), 2u);
    EXPECT_EQ(h.service.relays(), 1u);

    EXPECT_EQ(h.service.relayTarget(h.now, HostA), JoinerA);
    EXPECT_EQ(h.service.relayTarget(h.now, JoinerA), HostA);
    EXPECT_EQ(h.service.counters().relayed, 2u);
    // Neither a third endpoint with the token, nor another port of a side, nor an unknown token.
    EXPECT_TRUE(h.openRelay(Stranger, token).empty());
    EXPECT_FALSE(h.service.relayTarget(h.now, Stranger));
    EXPECT_FALSE(h.service.relayTarget(h.now, {HostA.address, static_cast<std::uint16_t>(HostA.port + 1)}));
    EXPECT_TRUE(h.openRelay(Stranger, token + 1).empty());
    EXPECT_EQ(h.service.counters().relayed, 2u);
}

// The host's introduction lost: the joiner, asking for the relay first, has it sent again, so
// that the host comes to the relay too.
TEST(MatchService, AJoinerAskingForTheRelayAloneHasTheHostIntroducedAgain) {
    Harness h;
    const std::uint64_t token = h.setUpMatch(HostA, JoinerA);
    const std::vector<Answer> again = h.openRelay(JoinerA, token);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].to, HostA);
    ASSERT_TRUE(as<Introduce>(again[0]));
    EXPECT_EQ(as<Introduce>(again[0])->token, token);
    EXPECT_EQ(as<Introduce>(again[0])->otherPublic, JoinerA);
    EXPECT_EQ(h.openRelay(HostA, token).size(), 2u);
}

TEST(MatchService, RelaysBeyondTheLimitAreRefusedToBothSides) {
    ServiceLimits limits = roomyLimits();
    limits.mostRelays = 1;
    Harness h(limits);
    h.relayMatch(HostA, JoinerA);
    const std::uint64_t second = h.setUpMatch(HostB, JoinerB);
    EXPECT_TRUE(h.openRelay(HostB, second).empty());
    const std::vector<Answer> refused = h.openRelay(JoinerB, second);
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].to, JoinerB);
    EXPECT_EQ(refused[1].to, HostB);
    for (const Answer& a : refused) EXPECT_EQ(as<Refused>(a)->reason, Refusal::serverFull);
    EXPECT_FALSE(h.service.relayTarget(h.now, JoinerB));
    EXPECT_EQ(h.service.relays(), 1u);
}

TEST(MatchService, ARelayNobodyUsesEndsAfter30Seconds) {
    Harness h;
    h.relayMatch(HostA, JoinerA);
    for (int i = 0; i < 40; ++i) {
        h.wait(1);
        ASSERT_TRUE(h.service.relayTarget(h.now, i % 2 ? HostA : JoinerA)) << "a relay in use ended";
    }
    h.wait(29);
    EXPECT_EQ(h.service.relays(), 1u);
    h.wait(2);
    EXPECT_EQ(h.service.relays(), 0u);
    EXPECT_FALSE(h.service.relayTarget(h.now, HostA));
    EXPECT_TRUE(h.logged("relay ended"));
}

// A host whose match went through the relay plays its next one through it too, with another
// joiner, before the first relay has gone quiet: the end of the first must not end the second.
TEST(MatchService, TheEndOfAHostsFirstRelayLeavesItsNextOneRunning) {
    Harness h;
    MatchCode code;
    const std::uint64_t first = h.setUpMatch(HostA, JoinerA, &code);
    h.openRelay(HostA, first);
    h.openRelay(JoinerA, first);
    h.refresh(HostA, code, true);
    h.now += 5;
    ASSERT_TRUE(h.service.relayTarget(h.now, JoinerA));
    h.refresh(HostA, code, false);
    h.wait(6);
    const std::vector<Answer> out = h.join(JoinerB, code);
    ASSERT_EQ(out.size(), 2u);
    const std::uint64_t second = as<Introduce>(out[0])->token;
    h.openRelay(HostA, second);
    ASSERT_EQ(h.openRelay(JoinerB, second).size(), 2u);
    EXPECT_EQ(h.service.relays(), 2u);
    for (int i = 0; i < 60; ++i) {
        h.wait(1);
        ASSERT_EQ(h.service.relayTarget(h.now, HostA), JoinerB) << "second " << i;
        ASSERT_EQ(h.service.relayTarget(h.now, JoinerB), HostA) << "second " << i;
    }
    EXPECT_EQ(h.service.relays(), 1u) << "the first relay ended";
    EXPECT_FALSE(h.service.relayTarget(h.now, JoinerA));
}

TEST(MatchService, EachAddressHasItsRateAndEachRelayedEndpointItsOwn) {
    ServiceLimits limits;
    limits.controlRate = 2;
    limits.controlBurst = 4;
    limits.relayRate = 10;
    limits.relayBurst = 20;
    Harness h(limits);
    const Message hello = Register{Version, {}, 0, std::nullopt, false};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(h.send(HostA, hello).size(), 1u);
    EXPECT_TRUE(h.send(HostA, hello).empty());
    EXPECT_TRUE(h.send({HostA.address, 1}, hello).empty()) << "the address is limited, whatever its port";
    EXPECT_EQ(h.service.counters().limited, 2u);
    EXPECT_EQ(h.send(HostB, hello).size(), 1u) << "another address is not";
    h.now += 0.5;
    EXPECT_EQ(h.send(HostA, hello).size(), 1u);
    EXPECT_TRUE(h.send(HostA, hello).empty());

    h.now += 10;
    const MatchCode code = h.registerHost(HostA);
    h.now += 10;
    const std::uint64_t token = as<Introduce>(h.join(JoinerA, code).at(0))->token;
    h.now += 10;
    h.openRelay(HostA, token);
    h.openRelay(JoinerA, token);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(h.service.relayTarget(h.now, HostA));
    EXPECT_FALSE(h.service.relayTarget(h.now, HostA));
    EXPECT_TRUE(h.service.relayTarget(h.now, JoinerA)) << "the other side has its own";
    h.now += 0.15;
    EXPECT_TRUE(h.service.relayTarget(h.now, HostA));
    EXPECT_FALSE(h.service.relayTarget(h.now, HostA));
}

TEST(MatchService, ClientsMessagesOnlyAndNoneMalformedAreTaken) {
    Harness h;
    const std::vector<Message> serversOnly = {Registered{codeFromBits(1), HostA}, Challenge{1}, Introduce{1, codeFromBits(1), {}, {}, {}},
                                              Refused{Refusal::matchFull, 0}, Punch{1}, RelayReady{1}};
    for (const Message& m : serversOnly) EXPECT_TRUE(h.send(HostA, m).empty()) << "kind " << m.index();
    const std::vector<std::vector<std::uint8_t>> junk = {{'R', 'V', 'X'}, {'R', 'V', 'X', 1, 2, 3}, {'R', 'V', 'X', 99}};
    for (const auto& bytes : junk) EXPECT_TRUE(h.send(HostA, bytes).empty());
    EXPECT_EQ(h.service.counters().malformed, serversOnly.size() + junk.size());
    EXPECT_FALSE(h.service.relayTarget(h.now, HostA));
    EXPECT_EQ(h.service.counters().malformed, serversOnly.size() + junk.size() + 1);
    EXPECT_EQ(h.service.codes(), 0u);
}

TEST(MatchService, ItLogsEachMatchFromItsSetUpToItsEnd) {
    Harness h;
    MatchCode code;
    const std::uint64_t token = h.setUpMatch(HostA, JoinerA, &code);
    h.openRelay(HostA, token);
    h.openRelay(JoinerA, token);
    h.refresh(HostA, code, true);
    h.refresh(HostA, code, false);
    h.wait(31);
    h.unregister(HostA, code);
    const std::string c = codeText(code);
    const std::vector<std::string> expected = {
        "code " + c + " registered by 198.51.100.1:40001",
        "match " + c + " set up: host 198.51.100.1:40001, joiner 203.0.113.5:50005",
        "match " + c + " relayed between 198.51.100.1:40001 and 203.0.113.5:50005",
        "match " + c + " ended",
        "match " + c + " relay ended",
        "code " + c + " ended: host left",
    };
    EXPECT_EQ(h.log, expected);
}

}  // namespace
}  // namespace rvx::server::test
