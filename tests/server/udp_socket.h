// A UDP socket of the test's on a loopback address, speaking to the real server: datagrams out,
// and the next one in within a time.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <span>
#include <vector>

#include "rendezvous/wire.h"

namespace rvx::server::test {

using rendezvous::Endpoint;

// Gives a test one IPv4 datagram socket with its own port, and hands back what arrives together
// with its sender. Endpoints stay in host byte order throughout; the conversion to network order
// happens on the way into a system call and is undone on the way out.
struct Datagram {
    Endpoint from;
    std::vector<std::uint8_t> bytes;
};

class UdpSocket {
public:
    // Port 0 lets the system pick a free one, which getsockname then reads back. A failure is
    // recorded but does not stop the test, and local() stays a default Endpoint.
    explicit UdpSocket(std::uint32_t address) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in a = socketAddress({address, 0});
        socklen_t length = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
            ADD_FAILURE() << "no UDP socket on " << Endpoint{address, 0}.text();
            return;
        }
        local_ = {address, ntohs(a.sin_port)};
    }
    ~UdpSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    const Endpoint& local() const { return local_; }
    int fd() const { return fd_; }
    void send(const Endpoint& to, std::span<const std::uint8_t> bytes) const {
        const sockaddr_in a = socketAddress(to);
        // A full queue drops the datagram, as the network would.
        (void)::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    }
    void send(const Endpoint& to, const rendezvous::Message& m) const { send(to, rendezvous::encode(m)); }
    // The next datagram within `seconds`, if any.
    std::optional<Datagram> receive(double seconds) const {
        pollfd p{fd_, POLLIN, 0};
        // The waiting happens here, as the socket itself never blocks: 0.5 becomes 500 ms.
        if (::poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0) return std::nullopt;
        std::uint8_t buffer[2048];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        // Zero is no failure: an empty datagram comes back with no bytes, unlike the nullopt of a
        // timeout.
        if (n < 0) return std::nullopt;
        return Datagram{{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)}, std::vector<std::uint8_t>(buffer, buffer + n)};
    }

private:
    static sockaddr_in socketAddress(const Endpoint& e) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(e.address);
        a.sin_port = htons(e.port);
        return a;
    }
    // Stays negative if no socket was made, and the destructor then closes nothing.
    int fd_ = -1;
    Endpoint local_;
};

}  // namespace rvx::server::test
