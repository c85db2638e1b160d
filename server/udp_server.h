// The server's socket and clock: one UDP port for registrations, introductions and relayed
// matches, served by Boost.Asio on one thread until SIGTERM or SIGINT.
#pragma once

// Boost 1.74's Asio uses std::exchange in C++20 without including its header.
#include <utility>

#include <boost/asio.hpp>

#include <array>
#include <string>

#include "match_service.h"

namespace rvx::server {

class UdpServer {
public:
    // Throws boost::system::system_error when the address cannot be had.
    UdpServer(boost::asio::io_context& io, const boost::asio::ip::udp::endpoint& at, MatchService& service);
    boost::asio::ip::udp::endpoint localEndpoint() const { return socket_.local_endpoint(); }

private:
    void receiveNext();
    void handle(std::size_t size);
    void tickLater();
    void send(const std::vector<Outgoing>& out);
    double now() const;

    boost::asio::ip::udp::socket socket_;
    boost::asio::steady_timer ticker_;
    MatchService& service_;
    boost::asio::ip::udp::endpoint sender_;
    std::array<std::uint8_t, 2048> buffer_{};
    std::vector<Outgoing> out_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace rvx::server
