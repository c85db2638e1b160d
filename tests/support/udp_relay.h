// A UDP relay between a joiner and a host on the loopback address, for tests of two processes:
// it listens on a free port of 127.0.0.1 and forwards what arrives to the host's port from a
// socket of its own, and the answers back. Each direction has a delay, a uniform jitter (which
// reorders) and a loss, drawn from a seed, so a run is as lossy every time.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace rvx::test {

// One background thread carries all traffic: it reads both sockets, gives each datagram a due time
// or drops it in take, and hands on what has fallen due in sendDue. Direction 0 runs from the
// joiner in through front_ and out through back_ to the host; direction 1 is the way back, to the
// address the joiner last sent from. The mutex guards the two queues and their counts, so a test
// may read the counts while packets flow. The thread has to be joined before the sockets close.
struct RelayConditions {
    double delay = 0;   // seconds one way
    double jitter = 0;  // up to this much more, uniformly
    double loss = 0;    // share of packets dropped
};

struct RelayCounts {
    long packets = 0, dropped = 0;
    long long bytes = 0;  // UDP payloads forwarded
};

class UdpRelay {
public:
    // The second seed is the first with fixed bits flipped, so the two directions draw different
    // sequences and traffic one way leaves the draws of the other alone.
    UdpRelay(int hostPort, RelayConditions toHost, RelayConditions toJoiner, std::uint64_t seed)
        : directions_{Direction{toHost, std::mt19937_64(seed), {}, {}}, Direction{toJoiner, std::mt19937_64(seed ^ 0x9e3779b97f4a7c15ULL), {}, {}}} {
        front_ = boundSocket(0);
        back_ = boundSocket(0);
        host_ = loopback(hostPort);
        sockaddr_in own{};
        socklen_t length = sizeof own;
        ::getsockname(front_, reinterpret_cast<sockaddr*>(&own), &length);
        port_ = ntohs(own.sin_port);
        // Started last, since run() uses the sockets and the host's address at once.
        thread_ = std::thread([this] { run(); });
    }
    ~UdpRelay() {
        // run() sees the flag after its poll of at most 1 ms. Datagrams not yet due are discarded,
        // and the descriptors close only once the thread can no longer use them.
        stop_ = true;
        thread_.join();
        ::close(front_);
        ::close(back_);
    }
    UdpRelay(const UdpRelay&) = delete;
    UdpRelay& operator=(const UdpRelay&) = delete;

    int port() const { return port_; }
    RelayCounts toHost() const { return counts(0); }
    RelayCounts toJoiner() const { return counts(1); }

private:
    using Clock = std::chrono::steady_clock;
    struct Datagram {
        Clock::time_point due;
        std::vector<std::uint8_t> bytes;
    };
    struct Direction {
        RelayConditions conditions;
        std::mt19937_64 random;
        std::vector<Datagram> queue;
        RelayCounts counts;
    };

    static sockaddr_in loopback(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    static int boundSocket(int port) {
        const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        const sockaddr_in a = loopback(port);
        if (s < 0 || ::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("relay: no socket");
        return s;
    }

    RelayCounts counts(int d) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return directions_[d].counts;
    }

    // A dropped packet takes one draw and a kept one two, even without jitter, so the fate of the
    // nth packet in a direction depends on the seed and not on timing. A loss of 0 drops nothing,
    // as the draw is never below 0.
    void take(int d, const std::uint8_t* bytes, std::size_t n) {
        std::lock_guard<std::mutex> lock(mutex_);
        Direction& dir = directions_[d];
        std::uniform_real_distribution<double> uniform(0, 1);
        if (uniform(dir.random) < dir.conditions.loss) {
            ++dir.counts.dropped;
            return;
        }
        // With a delay of 0.05, a jitter of 0.02 and a draw of 0.5 the packet waits 0.06 s.
        const double late = dir.conditions.delay + uniform(dir.random) * dir.conditions.jitter;
        dir.queue.push_back({Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(late)),
                             std::vector<std::uint8_t>(bytes, bytes + n)});
    }

    void sendDue(int d) {
        std::lock_guard<std::mutex> lock(mutex_);
        Direction& dir = directions_[d];
        const auto now = Clock::now();
        // Jitter can make a later arrival due first; equal times keep their order of arrival.
        std::stable_sort(dir.queue.begin(), dir.queue.end(), [](const Datagram& a, const Datagram& b) { return a.due < b.due; });
        while (!dir.queue.empty() && dir.queue.front().due <= now) {
            const Datagram& g = dir.queue.front();
            if (d == 0) {
                ::sendto(back_, g.bytes.data(), g.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&host_), sizeof host_);
            } else if (joinerKnown_) {
                ::sendto(front_, g.bytes.data(), g.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&joiner_), sizeof joiner_);
            }
            ++dir.counts.packets;
            dir.counts.bytes += static_cast<long long>(g.bytes.size());
            // Last, because g refers to this front element.
            dir.queue.erase(dir.queue.begin());
        }
    }

    void run() {
        // Larger than any UDP payload, so no datagram is cut short.
        std::uint8_t buffer[65536];
        while (!stop_) {
            pollfd fds[2] = {{front_, POLLIN, 0}, {back_, POLLIN, 0}};
            ::poll(fds, 2, 1);
            if (fds[0].revents & POLLIN) {
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const ssize_t n = ::recvfrom(front_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
                // Zero is an empty datagram, which UDP allows, and is forwarded too; only errors
                // are negative.
                if (n >= 0) {
                    joiner_ = from;
                    joinerKnown_ = true;
                    take(0, buffer, static_cast<std::size_t>(n));
                }
            }
            if (fds[1].revents & POLLIN) {
                const ssize_t n = ::recv(back_, buffer, sizeof buffer, 0);
                if (n >= 0) take(1, buffer, static_cast<std::size_t>(n));
            }
            sendDue(0);
            sendDue(1);
        }
    }

    int front_ = -1, back_ = -1, port_ = 0;
    sockaddr_in host_{}, joiner_{};
    bool joinerKnown_ = false;
    Direction directions_[2];
    mutable std::mutex mutex_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A UDP port of 127.0.0.1 that nothing listens on (it was free a moment ago).
inline int closedUdpPort() {
    // sin_port stays 0, so bind picks a free port and getsockname writes it into a.
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(s);
    return ntohs(a.sin_port);
}

}  // namespace rvx::test
