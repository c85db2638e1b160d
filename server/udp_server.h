// The server's socket and clock: one UDP port for registrations, introductions and relayed
// matches, served by Boost.Asio on one thread until SIGTERM or SIGINT. Datagrams are taken and
// sent a batch at a time (recvmmsg, sendmmsg): one system call each way for what has queued up
// while the relay is busy.
#pragma once

// Boost 1.74's Asio uses std::exchange in C++20 without including its header.
#include <utility>

#include <boost/asio.hpp>

#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <string>

#include "match_service.h"

namespace rvx::server {

// Where datagrams for web pages go (isPage endpoints): the WebSocket side, when there is one.
class PageOutlet {
public:
    virtual void toPage(const rendezvous::Endpoint& to, std::span<const std::uint8_t> bytes) = 0;

protected:
    ~PageOutlet() = default;
};

class UdpServer {
public:
    // Throws boost::system::system_error when the address cannot be had.
    UdpServer(boost::asio::io_context& io, const boost::asio::ip::udp::endpoint& at, MatchService& service);
    boost::asio::ip::udp::endpoint localEndpoint() const { return socket_.local_endpoint(); }
    // Without pages, whatever the service sends to one is dropped.
    void setPages(PageOutlet* pages) { pages_ = pages; }
    // One datagram at once: to a page through its outlet, else from the socket (dropped if it
    // cannot go now).
    void sendTo(const rendezvous::Endpoint& to, std::span<const std::uint8_t> bytes);
    // The service's clock: seconds since the server started.
    double now() const;

private:
    // A datagram a batch sends: a relayed one from its receive buffer, or an answer of the service.
    struct Send {
        rendezvous::Endpoint to;
        int buffer = -1;  // -1: answers_[answer]
        std::size_t answer = 0, size = 0;
    };
    static constexpr int Batch = 64;

    void waitForDatagrams();
    bool takeBatch();
    void sendBatch();
    void tickLater();
    void send(const std::vector<Outgoing>& out);

    boost::asio::ip::udp::socket socket_;
    boost::asio::steady_timer ticker_;
    MatchService& service_;
    PageOutlet* pages_ = nullptr;
    // One batch in (recvmmsg) and out (sendmmsg): a relayed datagram goes out of the buffer it
    // came into. Kept here so that a batch allocates nothing.
    std::array<std::array<std::uint8_t, 2048>, Batch> buffers_{};
    std::array<sockaddr_in, Batch> senders_{};
    std::array<iovec, Batch> receivedParts_{};
    std::array<mmsghdr, Batch> received_{};
    std::vector<Send> sends_;
    std::vector<Outgoing> answers_, out_;
    std::vector<sockaddr_in> destinations_;
    std::vector<iovec> sendingParts_;
    std::vector<mmsghdr> sending_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace rvx::server
