// The token buckets behind the server's rate limits, and the server's command line.
#include <gtest/gtest.h>

#include "rate_limit.h"
#include "server_options.h"

namespace rvx::server {
namespace {

TEST(RateLimit, ABurstThenTheRate) {
    RateLimit limit(4, 3, 16);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limit.allow(1, 10));
    EXPECT_FALSE(limit.allow(1, 10));
    EXPECT_TRUE(limit.allow(2, 10)) << "each key has its own bucket";
    EXPECT_FALSE(limit.allow(1, 10.2));
    EXPECT_TRUE(limit.allow(1, 10.3));
    EXPECT_FALSE(limit.allow(1, 10.3));
    // A long quiet fills the bucket to its burst, no further.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limit.allow(1, 100));
    EXPECT_FALSE(limit.allow(1, 100));
}

TEST(RateLimit, AFullTableForgetsTheKeysAtRestBeforeOneAtItsLimit) {
    RateLimit limit(1, 2, 3);
    EXPECT_TRUE(limit.allow(1, 0));
    EXPECT_TRUE(limit.allow(1, 0));
    EXPECT_TRUE(limit.allow(2, 0));
    EXPECT_TRUE(limit.allow(3, 0));
    // A second on, 2 and 3 are full again and make room; 1 has one datagram back, not its burst.
    EXPECT_TRUE(limit.allow(4, 1));
    EXPECT_EQ(limit.keys(), 2u);
    EXPECT_TRUE(limit.allow(1, 1));
    EXPECT_FALSE(limit.allow(1, 1));
    // Keys without end: the table stays within its size.
    for (std::uint64_t key = 100; key < 1000; ++key) {
        limit.allow(key, 1);
        ASSERT_LE(limit.keys(), 3u);
    }
}

TEST(ServerOptions, ValuesInRangeAreTakenAndAnythingElseSaysWhy) {
    const ServerOptions o = parseServerOptions({"--port", "0", "--bind", "127.0.0.1", "--max-codes", "5", "--max-per-address", "2",
                                                "--max-relays", "0", "--rate", "7", "--directory", "redis://h:1", "--quiet"});
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.bind, "127.0.0.1");
    EXPECT_EQ(o.limits.mostCodes, 5u);
    EXPECT_EQ(o.limits.mostPerAddress, 2u);
    EXPECT_EQ(o.limits.mostRelays, 0u);
    EXPECT_EQ(o.limits.controlRate, 7);
    EXPECT_EQ(o.limits.controlBurst, 21);
    EXPECT_EQ(o.directory, "redis://h:1");
    EXPECT_TRUE(o.quiet);
    const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
        {{"--port", "65536"}, "--port needs a whole number from 0 to 65535, not '65536'"},
        {{"--port", "-1"}, "--port needs a whole number from 0 to 65535, not '-1'"},
        {{"--port", "12x"}, "--port needs a whole number from 0 to 65535, not '12x'"},
        {{"--max-codes", "0"}, "--max-codes needs a whole number from 1 to 10000000, not '0'"},
        {{"--rate", ""}, "--rate needs a whole number from 1 to 100000, not ''"},
        {{"--port"}, "--port needs a value"},
        {{"--bind"}, "--bind needs a value"},
        {{"--frobnicate"}, "unknown option --frobnicate"},
    };
    for (const auto& [args, error] : bad) EXPECT_EQ(parseServerOptions(args).error, error) << args[0];
}

}  // namespace
}  // namespace rvx::server
