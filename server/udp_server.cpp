#include "udp_server.h"

namespace rvx::server {
namespace {

using boost::asio::ip::udp;
using rendezvous::Endpoint;

// Batches taken from the socket in one go before the loop looks at its timers again.
constexpr int MostBatchesAtOnce = 4;
constexpr auto TickInterval = std::chrono::milliseconds(20);

udp::endpoint asioEndpoint(const Endpoint& e) { return {boost::asio::ip::address_v4(e.address), e.port}; }

sockaddr_in socketAddress(const Endpoint& e) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(e.address);
    a.sin_port = htons(e.port);
    return a;
}

}  // namespace

UdpServer::UdpServer(boost::asio::io_context& io, const udp::endpoint& at, MatchService& service)
    : socket_(io, at), ticker_(io), service_(service) {
    // A relay that cannot send at once drops the datagram, as the network would, rather than wait.
    socket_.non_blocking(true);
    for (int i = 0; i < Batch; ++i) {
        receivedParts_[i] = {buffers_[i].data(), buffers_[i].size()};
        received_[i].msg_hdr.msg_iov = &receivedParts_[i];
        received_[i].msg_hdr.msg_iovlen = 1;
        received_[i].msg_hdr.msg_name = &senders_[i];
    }
    sends_.reserve(Batch);
    waitForDatagrams();
    tickLater();
}

double UdpServer::now() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

void UdpServer::waitForDatagrams() {
    socket_.async_wait(udp::socket::wait_read, [this](const boost::system::error_code& error) {
        if (error == boost::asio::error::operation_aborted) return;
        // What else is waiting is taken without a trip through the loop.
        for (int i = 0; i < MostBatchesAtOnce && takeBatch(); ++i) {
        }
        waitForDatagrams();
    });
}

// Takes what the socket holds, up to a batch, and sends what it calls for. True when the batch
// was full: more may be waiting.
bool UdpServer::takeBatch() {
    for (mmsghdr& m : received_) m.msg_hdr.msg_namelen = sizeof(sockaddr_in);
    const int n = ::recvmmsg(socket_.native_handle(), received_.data(), Batch, MSG_DONTWAIT, nullptr);
    if (n <= 0) return false;
    // One moment for the whole batch: it was taken within microseconds.
    const double at = now();
    sends_.clear();
    answers_.clear();
    for (int i = 0; i < n; ++i) {
        const sockaddr_in& sender = senders_[i];
        if (received_[i].msg_hdr.msg_namelen != sizeof(sockaddr_in) || sender.sin_family != AF_INET) continue;
        const Endpoint from{ntohl(sender.sin_addr.s_addr), ntohs(sender.sin_port)};
        // Nothing real comes from 0.0.0.0/8: those endpoints are the web pages'.
        if (from.address <= MostPageNumber) continue;
        const std::span<const std::uint8_t> bytes(buffers_[i].data(), received_[i].msg_len);
        if (rendezvous::isRendezvous(bytes)) {
            out_.clear();
            service_.receive(at, from, bytes, out_);
            for (Outgoing& o : out_) {
                if (isPage(o.to)) {
                    if (pages_) pages_->toPage(o.to, o.bytes);
                    continue;
                }
                sends_.push_back({o.to, -1, answers_.size(), o.bytes.size()});
                answers_.push_back(std::move(o));
            }
        } else if (const std::optional<Endpoint> to = service_.relayTarget(at, from)) {
            if (!isPage(*to)) {
                sends_.push_back({*to, i, 0, bytes.size()});
            } else if (pages_) {
                pages_->toPage(*to, bytes);
            }
        }
    }
    sendBatch();
    return n == Batch;
}

void UdpServer::sendBatch() {
    const std::size_t n = sends_.size();
    destinations_.resize(n);
    sendingParts_.resize(n);
    sending_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Send& s = sends_[i];
        destinations_[i] = socketAddress(s.to);
        std::uint8_t* bytes =
            s.buffer >= 0 ? buffers_[static_cast<std::size_t>(s.buffer)].data() : answers_[s.answer].bytes.data();
        sendingParts_[i] = {bytes, s.size};
        sending_[i] = {};
        sending_[i].msg_hdr.msg_name = &destinations_[i];
        sending_[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
        sending_[i].msg_hdr.msg_iov = &sendingParts_[i];
        sending_[i].msg_hdr.msg_iovlen = 1;
    }
    // A datagram the socket does not take at once is dropped, and the rest still go.
    for (std::size_t done = 0; done < n;) {
        const int sent = ::sendmmsg(socket_.native_handle(), sending_.data() + done, static_cast<unsigned>(n - done), 0);
        done += sent > 0 ? static_cast<std::size_t>(sent) : 1;
    }
}

void UdpServer::sendTo(const Endpoint& to, std::span<const std::uint8_t> bytes) {
    if (isPage(to)) {
        if (pages_) pages_->toPage(to, bytes);
        return;
    }
    boost::system::error_code ignored;
    socket_.send_to(boost::asio::buffer(bytes.data(), bytes.size()), asioEndpoint(to), 0, ignored);
}

void UdpServer::send(const std::vector<Outgoing>& out) {
    for (const Outgoing& o : out) sendTo(o.to, o.bytes);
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
