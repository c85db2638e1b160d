// Two servers sharing their codes through a real Redis: a joiner that reaches one is introduced
// to a host registered on the other, and each goes on with its own codes when Redis is gone.
// Also the text the directory keeps, read back and refused when it is not what was written.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>

#include "support/free_tcp_port.h"
#include "process.h"
#include "redis_directory.h"
#include "service_harness.h"

namespace rvx::server::test {
namespace {

namespace fs = std::filesystem;

std::string redisProgram() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin";
    for (std::size_t at = 0; at <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', at), folders.size());
        const fs::path candidate = fs::path(folders.substr(at, end - at)) / "redis-server";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        at = end + 1;
    }
    return "";
}

class SharedDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string program = redisProgram();
        if (program.empty()) GTEST_SKIP() << "redis-server is not installed (Debian: apt-get install redis-server)";
        const fs::path dir = rvx::test::scratchDir("redis");
        const int port = rvx::test::freeTcpPort();
        ASSERT_NE(port, 0);
        redis = std::make_unique<Process>(program, std::vector<std::string>{"--port", std::to_string(port), "--bind", "127.0.0.1", "--save",
                                                                           "", "--appendonly", "no", "--dir", dir.string()},
                                          dir);
        url = "redis://127.0.0.1:" + std::to_string(port);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(directoryA = directory())->ready()) {
            ASSERT_TRUE(redis->running() && std::chrono::steady_clock::now() < until) << "Redis did not answer:\n" << redis->output();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        directoryB = directory();
        ASSERT_TRUE(directoryB->ready());
        // Each server its own key, as two machines would have.
        a = std::make_unique<Harness>(roomyLimits(), directoryA.get(), "server-a", std::array<std::uint64_t, 2>{1, 2});
        b = std::make_unique<Harness>(roomyLimits(), directoryB.get(), "server-b", std::array<std::uint64_t, 2>{3, 4});
    }

    std::unique_ptr<RedisDirectory> directory() {
        return std::make_unique<RedisDirectory>(url, 600, [this](const std::string& line) { directoryLog.push_back(line); });
    }
    void wait(double seconds) {
        a->wait(seconds);
        b->wait(seconds);
    }
    std::optional<Refusal> refusalFromB(const Endpoint& joiner, const MatchCode& code, std::uint32_t version = Version) {
        const std::vector<Answer> out = b->join(joiner, code, version);
        if (out.size() != 1 || !as<Refused>(out[0])) return std::nullopt;
        return as<Refused>(out[0])->reason;
    }

    std::unique_ptr<Process> redis;
    std::string url;
    std::vector<std::string> directoryLog;
    std::unique_ptr<RedisDirectory> directoryA, directoryB;
    std::unique_ptr<Harness> a, b;
};

TEST_F(SharedDirectory, AJoinerOnOneServerIsIntroducedToAHostOnTheOther) {
    const MatchCode code = a->registerHost(HostA);
    EXPECT_TRUE(a->tick().empty());
    const std::vector<Answer> out = b->join(JoinerA, code);
    ASSERT_EQ(out.size(), 1u) << "the host is told by its own server";
    const std::optional<Introduce> toJoiner = as<Introduce>(out[0]);
    ASSERT_TRUE(toJoiner);
    EXPECT_EQ(out[0].to, JoinerA);
    EXPECT_EQ(toJoiner->code, code);
    EXPECT_EQ(toJoiner->otherPublic, HostA);
    EXPECT_EQ(toJoiner->otherLocal, localOf(HostA));
    EXPECT_TRUE(toJoiner->relay.empty()) << "the joiner's server relays";
    EXPECT_TRUE(b->logged("match " + codeText(code) + " set up: host 198.51.100.1:40001 on server server-a, joiner 203.0.113.5:50005"));

    const std::vector<Answer> told = a->tick();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].to, HostA);
    const std::optional<Introduce> toHost = as<Introduce>(told[0]);
    ASSERT_TRUE(toHost);
    EXPECT_EQ(toHost->token, toJoiner->token);
    EXPECT_EQ(toHost->code, code);
    EXPECT_EQ(toHost->otherPublic, JoinerA);
    EXPECT_EQ(toHost->otherLocal, localOf(JoinerA));
    EXPECT_EQ(toHost->relay, ServerAddress) << "where the joiner reached its server";
    EXPECT_TRUE(a->tick().empty()) << "told once";

    // Its answer lost, the joiner asks again: the same introduction; a second joiner is one too many.
    b->now += 2;
    const std::vector<Answer> again = b->join(JoinerA, code);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(as<Introduce>(again[0])->token, toJoiner->token);
    EXPECT_EQ(refusalFromB(JoinerB, code), Refusal::matchFull);
    EXPECT_TRUE(a->tick().empty());
    // The relay is the joiner's server's: both sides open it there.
    EXPECT_TRUE(b->openRelay(HostA, toHost->token).empty());
    EXPECT_EQ(b->openRelay(JoinerA, toHost->token).size(), 2u);
    EXPECT_EQ(b->service.relayTarget(b->now, HostA), JoinerA);
    EXPECT_EQ(b->service.relayTarget(b->now, JoinerA), HostA);
}

TEST_F(SharedDirectory, TheOtherServerRefusesAsTheHostsOwnWould) {
    const MatchCode code = a->registerHost(HostA);
    const std::vector<Answer> version = b->join(JoinerA, code, Version + 1);
    ASSERT_EQ(version.size(), 1u);
    EXPECT_EQ(as<Refused>(version[0])->reason, Refusal::version);
    EXPECT_EQ(as<Refused>(version[0])->hostVersion, Version);
    a->refresh(HostA, code, true);
    EXPECT_EQ(refusalFromB(JoinerA, code), Refusal::matchFull) << "the host has a second player";
    a->refresh(HostA, code, false);
    // A code held on one server is not another's to give, not even to a host coming back with it.
    const std::vector<Answer> claimed = b->refresh(HostB, code);
    ASSERT_TRUE(as<Registered>(claimed.at(0)));
    EXPECT_NE(as<Registered>(claimed[0])->code, code);
    a->unregister(HostA, code);
    EXPECT_EQ(refusalFromB(JoinerA, code), Refusal::unknownCode);
    EXPECT_TRUE(a->tick().empty());
}

// The host's own server takes another joiner 10 s after one that never came; the other
// servers must too.
TEST_F(SharedDirectory, AHostWhoseJoinerNeverCameIsOfferedToTheOtherServersJoinersAgain) {
    const MatchCode code = a->registerHost(HostA);
    ASSERT_EQ(a->join(JoinerA, code).size(), 2u);
    EXPECT_EQ(refusalFromB(JoinerB, code), Refusal::matchFull) << "while the first joiner is on its way";
    for (int i = 0; i < 3; ++i) {
        wait(10);
        a->refresh(HostA, code, false);
    }
    const std::vector<Answer> out = b->join(JoinerB, code);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(as<Introduce>(out[0])) << "refused: " << static_cast<int>(as<Refused>(out[0]) ? as<Refused>(out[0])->reason : Refusal{});
    EXPECT_EQ(a->tick().size(), 1u);
}

TEST_F(SharedDirectory, WithRedisGoneEachServerGoesOnWithItsOwnCodes) {
    const MatchCode before = a->registerHost(HostA);
    redis->kill();
    const MatchCode after = a->registerHost(HostB);
    EXPECT_TRUE(validCode(after));
    EXPECT_EQ(a->join(JoinerA, after).size(), 2u);
    EXPECT_EQ(a->join(JoinerB, before).size(), 2u);
    EXPECT_EQ(refusalFromB(Stranger, before), Refusal::unknownCode);
    EXPECT_TRUE(a->tick().empty());
    EXPECT_NE(std::find(directoryLog.begin(), directoryLog.end(), "the directory does not answer; going on with this server's own codes"),
              directoryLog.end());
}

TEST(DirectoryText, RecordsAndIntroductionsReadBackAsWritten) {
    const HostRecord host{{0xC6336401, 40001}, {0xC0A80001, 27071}, 0xFFFFFFFF, true, "0123abcd"};
    const std::optional<HostRecord> record = recordFromText(recordText(host));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->publicEndpoint, host.publicEndpoint);
    EXPECT_EQ(record->localEndpoint, host.localEndpoint);
    EXPECT_EQ(record->version, host.version);
    EXPECT_EQ(record->busy, host.busy);
    EXPECT_EQ(record->server, host.server);
    const Introduction intro{codeFromBits(12345), 0xFFFFFFFFFFFFFFFFULL, {1, 2}, {3, 4}, {0xFFFFFFFF, 65535}};
    const std::optional<Introduction> back = introductionFromText(introductionText(intro));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->code, intro.code);
    EXPECT_EQ(back->token, intro.token);
    EXPECT_EQ(back->joinerPublic, intro.joinerPublic);
    EXPECT_EQ(back->joinerLocal, intro.joinerLocal);
    EXPECT_EQ(back->relay, intro.relay);
}

TEST(DirectoryText, AnythingElseIsRefused) {
    for (const char* junk : {"", "1 2 3 4 5 0", "1 2 3 4 5 2 s", "1 2 3 4 -5 0 s", "1 65536 3 4 5 0 s", "4294967296 2 3 4 5 0 s",
                             "1 2 3 4 4294967296 0 s", "x 2 3 4 5 0 s", "1 2 3 4 5 0x1 s", "1 2 3 4 5 1.0 s", "1 2 3 4 5 +1 s"}) {
        EXPECT_FALSE(recordFromText(junk)) << "'" << junk << "'";
    }
    for (const char* junk : {"", "ABCDEFGH", "ABCDEFGH 1 2 3 4 5 6", "ABCDEFG 1 2 3 4 5 6 7", "ABCDEFGHJ 1 2 3 4 5 6 7",
                             "abcdefgh 1 2 3 4 5 6 7", "ABCDEFGU 1 2 3 4 5 6 7", "ABCDEFGH -1 2 3 4 5 6 7",
                             "ABCDEFGH 18446744073709551616 2 3 4 5 6 7", "ABCDEFGH 1 2 65536 4 5 6 7", "ABCDEFGH 1 2 3 4 5 6 x"}) {
        EXPECT_FALSE(introductionFromText(junk)) << "'" << junk << "'";
    }
}

TEST(DirectoryText, RedisUrls) {
    const std::vector<std::tuple<std::string, std::string, int>> good = {
        {"redis://127.0.0.1:6380", "127.0.0.1", 6380}, {"redis://cache.example", "cache.example", 6379}, {"redis://h:1/", "h", 1}};
    for (const auto& [url, wantHost, wantPort] : good) {
        std::string host;
        int port = 0;
        ASSERT_TRUE(parseRedisUrl(url, host, port)) << url;
        EXPECT_EQ(host, wantHost);
        EXPECT_EQ(port, wantPort);
    }
    for (const char* bad : {"", "127.0.0.1:6379", "http://h:1", "redis://", "redis://:6379", "redis://h:", "redis://h:0", "redis://h:65536",
                            "redis://h:12x", "redis://user@h:1", "redis://h:1/0"}) {
        std::string host;
        int port = 0;
        EXPECT_FALSE(parseRedisUrl(bad, host, port)) << bad;
    }
}

}  // namespace
}  // namespace rvx::server::test
