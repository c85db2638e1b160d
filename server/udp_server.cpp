#include "udp_server.h"

namespace rvx::server {
namespace {

using boost::asio::ip::udp;
using rendezvous::Endpoint;

// Datagrams taken from the socket in one go before the loop looks at its timers again.
constexpr int MostAtOnce = 64;
constexpr auto TickInterval = std::chrono::milliseconds(20);

Endpoint endpointOf(const udp::endpoint& e) {
    return {e.address().is_v4() ? e.address().to_v4().to_uint() : 0, e.port()};
}

udp::endpoint asioEndpoint(const Endpoint& e) { return {boost::asio::ip::address_v4(e.address), e.port}; }

}  // namespace

UdpServer::UdpServer(boost::asio::io_context& io, const udp::endpoint& at, MatchService& service)
    : socket_(io, at), ticker_(io), service_(service) {
    // A relay that cannot send at once drops the datagram, as the network would, rather than wait.
    socket_.non_blocking(true);
    receiveNext();
    tickLater();
}

double UdpServer::now() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

void UdpServer::receiveNext() {
    socket_.async_receive_from(boost::asio::buffer(buffer_), sender_, [this](const boost::system::error_code& error, std::size_t size) {
        if (error == boost::asio::error::operation_aborted) return;
        if (!error) handle(size);
        // What else is waiting is taken without a trip through the loop.
        for (int i = 0; i < MostAtOnce; ++i) {
            boost::system::error_code again;
            const std::size_t n = socket_.receive_from(boost::asio::buffer(buffer_), sender_, 0, again);
            if (again) break;
            handle(n);
        }
        receiveNext();
    });
}

void UdpServer::handle(std::size_t size) {
    const std::span<const std::uint8_t> bytes(buffer_.data(), size);
    const Endpoint from = endpointOf(sender_);
    if (from.address == 0) return;
    if (rendezvous::isRendezvous(bytes)) {
        out_.clear();
        service_.receive(now(), from, bytes, out_);
        send(out_);
    } else if (const std::optional<Endpoint> to = service_.relayTarget(now(), from)) {
        boost::system::error_code ignored;
        socket_.send_to(boost::asio::buffer(buffer_.data(), size), asioEndpoint(*to), 0, ignored);
    }
}

void UdpServer::send(const std::vector<Outgoing>& out) {
    for (const Outgoing& o : out) {
        boost::system::error_code ignored;
        socket_.send_to(boost::asio::buffer(o.bytes), asioEndpoint(o.to), 0, ignored);
    }
}

void UdpServer::tickLater() {
    ticker_.expires_after(TickInterval);
    ticker_.async_wait([this](const boost::system::error_code& error) {
        if (error) return;
        out_.clear();
        service_.tick(now(), out_);
        send(out_);
        tickLater();
    });
}

}  // namespace rvx::server
