// The ENet link on the loopback address, through a relay that holds every datagram half a
// second: a connection whose other side falls silent is still given up within seconds, not
// after the dozens that 32 doublings of a long round trip's resend timer would take.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/link.h"
#include "support/udp_relay.h"

namespace rvx::test {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

bool sawEvent(net::Link& link, net::LinkEvent::Kind kind) {
    std::vector<net::LinkEvent> events;
    link.poll(events);
    for (const net::LinkEvent& e : events) {
        if (e.kind == kind) return true;
    }
    return false;
}

TEST(EnetLink, ASilentConnectionIsGivenUpWithinSecondsAtARoundTripOfASecond) {
    std::string error;
    const std::unique_ptr<net::ListeningLink> host = net::listenOn(0, true, error);
    ASSERT_TRUE(host) << error;
    UdpRelay relay(host->port(), {0.5, 0, 0}, {0.5, 0, 0}, 1);
    const std::unique_ptr<net::Link> joiner = net::connectTo("127.0.0.1", relay.port(), net::ProtocolVersion, error);
    ASSERT_TRUE(joiner) << error;
    bool hostUp = false, joinerUp = false;
    const Clock::time_point start = Clock::now();
    while (!(hostUp && joinerUp) && secondsSince(start) < 20) {
        hostUp = sawEvent(*host, net::LinkEvent::Kind::connected) || hostUp;
        joinerUp = sawEvent(*joiner, net::LinkEvent::Kind::connected) || joinerUp;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(hostUp && joinerUp) << "no connection through the relay";
    // Some seconds of pings, so that the round trip the resends go by is the relay's.
    const Clock::time_point talking = Clock::now();
    while (secondsSince(talking) < 3) {
        ASSERT_FALSE(sawEvent(*host, net::LinkEvent::Kind::closed));
        ASSERT_FALSE(sawEvent(*joiner, net::LinkEvent::Kind::closed));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(host->roundTrip(0), 0.8);
    // The joiner falls silent, as a machine that has crashed.
    const Clock::time_point silent = Clock::now();
    bool closed = false;
    while (!closed && secondsSince(silent) < 40) {
        closed = sawEvent(*host, net::LinkEvent::Kind::closed);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(closed) << "still connected after 40 s";
    // ENet looks at the limit only when a resend is due, and those come seconds apart here.
    EXPECT_LT(secondsSince(silent), 20);
}

}  // namespace
}  // namespace rvx::test
