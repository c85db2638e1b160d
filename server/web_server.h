// The server's side for web pages, which cannot open UDP sockets: one TCP port, on the same Asio
// loop and thread as the UDP socket, serving the page's files over plain HTTP (GET and HEAD,
// nothing outside the folder) and a WebSocket on /rvx. Each binary message on it is one
// datagram, as it would come over UDP, from an endpoint of the page's own (pageEndpoint: one
// number a connection); whatever the service or a relay sends to that endpoint goes back as one
// message. A page is thus a client of the match service like any other, always relayed.
#pragma once

// Boost 1.74's Asio uses std::exchange in C++20 without including its header.
#include <utility>

#include <boost/asio.hpp>

#include <filesystem>
#include <memory>

#include "match_service.h"
#include "udp_server.h"

namespace rvx::server {

struct WebLimits {
    std::size_t mostConnections = 1000;  // TCP connections at once, pages and plain requests alike
    // From one address at once: a machine cannot take every place, and a school's or an office's
    // NAT still has room for a room full of pages (each opens a few more while it loads).
    std::size_t mostPerAddress = 64;
    double idleSeconds = 60;             // a page that sends nothing for this long is closed
    // What may wait to go to one page; beyond, datagrams are dropped, as a full UDP queue would.
    std::size_t mostQueued = 64;
    std::size_t mostQueuedBytes = 64 * 1024;
};

// The largest message a page may send: a datagram of the game's. Anything longer, or a text
// message, closes its connection.
constexpr std::size_t MostPageMessage = 1500;

class WebServer final : public PageOutlet {
public:
    // `folder` must be a folder; throws boost::system::system_error when the address cannot be had.
    WebServer(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& at, const std::filesystem::path& folder,
              WebLimits limits, MatchService& service, UdpServer& udp);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    boost::asio::ip::tcp::endpoint localEndpoint() const { return acceptor_.local_endpoint(); }
    void toPage(const rendezvous::Endpoint& to, std::span<const std::uint8_t> bytes) override;
    std::size_t connections() const;
    std::size_t pages() const;

    // What the connections share with the server, and keep once it has gone: at shutdown they
    // outlive it in the loop's queue, and must then leave the service alone.
    struct Shared;

private:
    void accept();

    std::shared_ptr<Shared> shared_;
    UdpServer& udp_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer retry_;
};

}  // namespace rvx::server
