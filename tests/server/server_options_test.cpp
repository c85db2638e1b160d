// The server's command line for the web side: the folder, its port and its cap, and what is
// refused.
#include <gtest/gtest.h>

#include "server_options.h"

namespace rvx::server::test {
namespace {

// Hands argument lists straight to the parser, with no server started, and reads the outcome from
// the returned struct: an empty `error` means accepted, any text means refused. One test pins the
// defaults and the explicit values, the other runs a table of bad lists through a single check
// that asks for some error, whatever its wording.
TEST(ServerOptions, TheWebSideIsOffUnlessAFolderIsNamed) {
    const ServerOptions none = parseServerOptions({});
    EXPECT_EQ(none.error, "");
    EXPECT_EQ(none.web, "");

    const ServerOptions plain = parseServerOptions({"--web", "site"});
    EXPECT_EQ(plain.error, "");
    EXPECT_EQ(plain.web, "site");
    EXPECT_EQ(plain.webPort, 27080);
    EXPECT_EQ(plain.mostWeb, 1000u);
    EXPECT_EQ(plain.mostWebPerAddress, 64u);

    // The caps and the web port come before --web, so the parser must not depend on order.
    const ServerOptions all = parseServerOptions(
        {"--max-web", "5", "--web-port", "0", "--web", "/srv/page", "--port", "9", "--max-web-per-address", "3"});
    EXPECT_EQ(all.error, "");
    EXPECT_EQ(all.web, "/srv/page");
    EXPECT_EQ(all.webPort, 0);
    EXPECT_EQ(all.mostWeb, 5u);
    EXPECT_EQ(all.mostWebPerAddress, 3u);
    EXPECT_EQ(all.port, 9);
}

TEST(ServerOptions, WrongWebOptionsAreRefused) {
    // Rows with a bad number also name --web, so its absence cannot be the reason for refusal.
    const std::vector<std::vector<std::string>> wrong = {
        {"--web"},
        {"--web", ""},
        {"--web-port", "8080"},  // without --web
        {"--max-web", "10"},
        {"--web", "site", "--web-port", "65536"},
        {"--web", "site", "--web-port", "http"},
        {"--web", "site", "--max-web", "0"},
        {"--max-web-per-address", "4"},
        {"--web", "site", "--max-web-per-address", "0"},
    };
    for (const std::vector<std::string>& args : wrong) {
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_NE(parseServerOptions(args).error, "");
    }
}

}  // namespace
}  // namespace rvx::server::test
