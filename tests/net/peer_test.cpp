// The host's side of the connection on a link the test plays the joiner on: the input delay the
// two agree on, the lobby the joiner is shown, and a second joiner turned away.
#include <gtest/gtest.h>

#include "fake_link.h"
#include "net_game.h"

namespace rvx::test {
namespace {

TEST(NetPeer, TheMatchTakesTheLongerDelayAskedForOrOneForTheRoundTrip) {
    struct Case {
        int host, joiner;
        double roundTrip;
        int expected;
    };
    const Case cases[] = {
        {-1, -1, 0.059, 1}, {-1, -1, 0.060, 2}, {-1, -1, 0.160, 2}, {-1, -1, 0.161, 3},
        {-1, -1, 0.240, 3}, {-1, -1, 0.241, 4},
        // Asked for by either or both: the round trip has no say.
        {-1, 5, 0.010, 5},  {3, -1, 0.300, 3},  {2, 6, 0, 6},        {6, 0, 0.300, 6},
    };
    NetGame g;
    for (const Case& c : cases) {
        HostOnFakeLink host(g.game, c.host, c.joiner);
        ASSERT_TRUE(host.peer->connected());
        host.link->roundTripSeconds = c.roundTrip;
        EXPECT_EQ(host.peer->matchInputDelay(), c.expected) << c.host << " and " << c.joiner << " at " << c.roundTrip << " s";
    }
}

TEST(NetPeer, TheJoinerIsShownEveryChangeOfTheHostsMenus) {
    NetGame g;
    ASSERT_GE(g.game.levels.directory.size(), 2u);
    g.game.levels.selectedLevel = 0;
    HostOnFakeLink host(g.game);
    ASSERT_TRUE(host.link->last<net::Lobby>());
    struct Case {
        const char* what;
        std::function<void(Game&)> change;
    };
    const Case cases[] = {
        {"the mode", [](Game& game) { game.frontEnd.gameMode = 2; }},
        {"the most ammo", [](Game& game) { game.frontEnd.settings.maxAmmo += 3; }},
        {"the collision damage", [](Game& game) { game.frontEnd.settings.collisionDamage ^= 1; }},
        {"the level", [](Game& game) { game.levels.selectedLevel = 1; }},
    };
    for (const Case& c : cases) {
        const std::size_t before = host.link->sent.size();
        c.change(g.game);
        host.peer->service();
        ASSERT_EQ(host.link->sent.size(), before + 1) << c.what;
        const auto* lobby = std::get_if<net::Lobby>(&host.link->sent.back().second);
        ASSERT_TRUE(lobby) << c.what;
        EXPECT_EQ(lobby->choice.gameMode, g.game.frontEnd.gameMode) << c.what;
        EXPECT_EQ(lobby->choice.settings.maxAmmo, g.game.frontEnd.settings.maxAmmo) << c.what;
        EXPECT_EQ(lobby->choice.levelName, g.game.levels.directory[static_cast<std::size_t>(g.game.levels.selectedLevel)].name)
            << c.what;
    }
    // Nothing changed: nothing sent.
    const std::size_t before = host.link->sent.size();
    host.peer->service();
    EXPECT_EQ(host.link->sent.size(), before);
}

TEST(NetPeer, AHostWithItsSecondPlayerTurnsAThirdAwayAsBusy) {
    NetGame g;
    HostOnFakeLink host(g.game);
    ASSERT_TRUE(host.peer->connected());
    host.link->connect(1, net::ProtocolVersion);
    host.peer->service();
    ASSERT_EQ(host.link->closed.size(), 1u);
    EXPECT_EQ(host.link->closed[0].first, 1);
    EXPECT_EQ(net::reasonOf(host.link->closed[0].second), net::closeReason::busy);
    // Player 2 plays on, and what the third says is not heard.
    EXPECT_TRUE(host.peer->connected());
    host.link->arrive(1, net::Leave{});
    host.peer->service();
    EXPECT_TRUE(host.peer->connected());
    host.link->arrive(0, net::Ready{1, 2});
    host.peer->service();
    const std::optional<net::Message> ready = host.peer->nextControl();
    EXPECT_TRUE(ready && std::holds_alternative<net::Ready>(*ready));
}

}  // namespace
}  // namespace rvx::test
