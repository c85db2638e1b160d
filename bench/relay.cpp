// The match server under load: the real rotorvex-server as a process of its own, pinned to one
// core, on the loopback addresses.
//   - Relay capacity: N matches relayed at once, each a host and a joiner, two UDP sockets on
//     addresses of their own in 127.0.0.0/8 (so that the server's limit on its own datagrams per
//     address holds nobody back), set up through the server's protocol first (register, join,
//     both sides' RelayOpen). Then each side sends 89 datagrams a second of 38 bytes (66 with the
//     IP and UDP headers, 5.9 KB/s each way), evenly paced from a random phase. A datagram carries
//     the moment it was sent; the kernel's moment of its arrival at the other socket
//     (SO_TIMESTAMPNS, the same clock) less that is its delay. The same traffic sent directly
//     between the same sockets, not through the server, is the baseline: the added delay is the
//     relay's percentile less the direct one's (over half the window). The generator's threads
//     look at their sockets when they wake up to send, so that the server's sends never have to
//     wake them (see Worker::traffic). Over the measured window: the server's CPU (user
//     and system time from /proc/<pid>/stat), the added delay's p50, p99 and largest, the loss,
//     and the load generator's own CPU and how late it sent, which say whether it or the server
//     was the bottleneck. N steps up until a step misses; the figure is the largest N with the
//     p99 added delay at most 1 ms and the loss under 0.5%.
//   - Memory per registered code: the server's VmRSS before and after K hosts register, each from
//     an address of its own.
// A plain program, not Google Benchmark: its rows join the bench report's table as the others'
// do, and Google Benchmark's flags, which the report passes to every program, are ignored.
//   --steps A,B,...   matches of each step (default 250,500,750,1000,1250,1500,2000,3000)
//   --seconds S       the measured window of a step (default 10, RVX_BENCH_WINDOW_SECONDS)
//   --codes K         hosts registered for the memory figure (default 50000; 0: none)
//   --threads T       the load generator's threads (default: the other CPUs, at most 8)
//   --server-cpu C    the server's core (default: the last this program may use)
//   --all-steps       every step, even after one has missed
//   --server PATH     another build of rotorvex-server (default: this build's)
//   --waking-generator  the generator's threads sleep in epoll and wake for each arrival, so
//                     that the server's sends wake them: what clients on the server's own
//                     machine would cost it
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "rendezvous/wire.h"

namespace rvx::relaybench {
namespace {

using rendezvous::Endpoint;
using rendezvous::Message;

constexpr int SendsPerSecond = 89;
constexpr std::size_t PayloadBytes = 38;  // 66 on the wire with 20 bytes of IPv4 and 8 of UDP
constexpr std::int64_t Period = 1'000'000'000 / SendsPerSecond;
constexpr std::int64_t WarmUp = 1'000'000'000;  // sending before the window opens, to settle queues and caches
constexpr std::int64_t Drain = 300'000'000;     // receiving after the last send of the window
constexpr std::uint32_t Version = 1;
constexpr double DelayBudgetMs = 1.0;
constexpr double LossBudget = 0.005;
constexpr int TargetMatches = 1000;
// A datagram of the matches begins with this byte: anything but the 'R' of the server's own.
constexpr std::uint8_t TrafficMark = 0x00;

// ---- clocks and small helpers

std::int64_t clockNs(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}
std::int64_t monoNs() { return clockNs(CLOCK_MONOTONIC); }
std::int64_t wallNs() { return clockNs(CLOCK_REALTIME); }  // the clock of SO_TIMESTAMPNS
std::int64_t threadCpuNs() { return clockNs(CLOCK_THREAD_CPUTIME_ID); }

void sleepUntilMono(std::int64_t at) {
    timespec t{static_cast<time_t>(at / 1'000'000'000), static_cast<long>(at % 1'000'000'000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The i-th address of 127.0.0.0/8 for the simulated players, from 127.1.0.1 on, never one
// ending in 0 or 255 nor the server's 127.0.0.1.
std::uint32_t playerAddress(std::uint32_t i) {
    return (127u << 24) + ((1 + i / (254 * 256)) << 16) + (((i / 254) % 256) << 8) + (1 + i % 254);
}

sockaddr_in socketAddress(const Endpoint& e) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(e.address);
    a.sin_port = htons(e.port);
    return a;
}

Endpoint endpointOf(const sockaddr_in& a) { return {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)}; }

// A non-blocking UDP socket on the address, any port, with the kernel's arrival times on.
int openSocket(std::uint32_t address, Endpoint& bound) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    sockaddr_in a = socketAddress({address, 0});
    socklen_t size = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
        ::close(fd);
        return -1;
    }
    bound = endpointOf(a);
    return fd;
}

void sendTo(int fd, const Endpoint& to, const void* bytes, std::size_t size) {
    const sockaddr_in a = socketAddress(to);
    ::sendto(fd, bytes, size, 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
}
void sendMessage(int fd, const Endpoint& to, const Message& m) {
    const std::vector<std::uint8_t> bytes = rendezvous::encode(m);
    sendTo(fd, to, bytes.data(), bytes.size());
}

std::vector<int> allowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &set)) cpus.push_back(c);
    }
    return cpus;
}

void pinThread(pthread_t thread, const std::vector<int>& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cpus) CPU_SET(c, &set);
    ::pthread_setaffinity_np(thread, sizeof set, &set);
}

// ---- the server as a child process

long statusKilobytes(pid_t pid, const std::string& field) {
    std::istringstream lines(readText("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
    }
    return 0;
}

// User and system time from /proc/<pid>/stat, in seconds (clock ticks, 1/100 s here).
double statCpuSeconds(pid_t pid) {
    const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double ticks = 0;
    // After the name: state is field 3; utime and stime are 14 and 15.
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n >= 14) ticks += std::atof(field.c_str());
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The time the process has waited on a run queue for its core, from /proc/<pid>/schedstat: what
// other work on the same core took from it.
double runQueueSeconds(pid_t pid) {
    std::istringstream fields(readText("/proc/" + std::to_string(pid) + "/schedstat"));
    double running = 0, waiting = 0;
    fields >> running >> waiting;
    return waiting * 1e-9;
}

class Server {
public:
    // Starts the server on 127.0.0.1, any port, pinned to `cpu`, and waits until it listens.
    Server(const std::string& program, int cpu, const std::vector<std::string>& options, const std::string& dir) {
        // A file of its own for each server: an earlier server's "listening" must not be read as this one's.
        static int started = 0;
        errPath_ = dir + "/server-" + std::to_string(::getpid()) + "-" + std::to_string(++started) + ".txt";
        std::filesystem::remove(errPath_);
        std::vector<std::string> argv = {program, "--bind", "127.0.0.1", "--port", "0", "--quiet"};
        argv.insert(argv.end(), options.begin(), options.end());
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        const char* err = errPath_.c_str();
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls from here to the exec. A benchmark stopped half-way
            // takes its server with it.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) ::_exit(127);
            const int errFd = ::open(err, O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int nullFd = ::open("/dev/null", O_RDWR);
            if (errFd < 0 || nullFd < 0 || ::sched_setaffinity(0, sizeof set, &set) != 0) ::_exit(127);
            ::dup2(nullFd, STDIN_FILENO);
            ::dup2(nullFd, STDOUT_FILENO);
            ::dup2(errFd, STDERR_FILENO);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        const std::string said = "listening on UDP 127.0.0.1:";
        for (int i = 0; i < 1000 && pid_ > 0; ++i) {
            const std::string text = readText(errPath_);
            if (const std::size_t at = text.find(said); at != std::string::npos) {
                at_ = {(127u << 24) | 1u, static_cast<std::uint16_t>(std::atoi(text.c_str() + at + said.size()))};
                return;
            }
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server() { stop(); }

    bool listening() const { return pid_ > 0 && at_.port != 0; }
    pid_t pid() const { return pid_; }
    const Endpoint& at() const { return at_; }
    std::string errors() const { return readText(errPath_); }

    // SIGTERM, then the line the server ends with (its counts).
    std::string stop() {
        if (pid_ <= 0) return "";
        ::kill(pid_, SIGTERM);
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 300 && !ended; ++i) {
            ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        const std::string text = errors();
        std::filesystem::remove(errPath_);
        const std::size_t at = text.rfind("stopped; ");
        return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
    }

private:
    pid_t pid_ = -1;
    Endpoint at_;
    std::string errPath_;
};

// ---- the matches: set up through the server, then their traffic

struct Side {
    int fd = -1;
    Endpoint self;
    std::uint64_t cookie = 0;
    bool ready = false;  // RelayReady heard
};

struct Match {
    Side sides[2];  // host, joiner
    std::uint32_t id = 0;
    enum Stage { waiting, registering, joining, opening, relayed } stage = waiting;
    std::optional<rendezvous::MatchCode> code;
    std::uint64_t token = 0;
    std::int64_t lastSent = 0;
};

struct Results {
    std::vector<std::int32_t> delays;      // kernel arrival less the sending moment, ns
    std::vector<std::int32_t> lateness;    // how late the generator sent against its schedule, ns
    std::uint64_t sent = 0, received = 0, misdelivered = 0, sendFailures = 0;
    std::int64_t cpuNs = 0;
    std::string error;
};

class Worker {
public:
    explicit Worker(std::vector<Match*> matches) : matches_(std::move(matches)) {
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        for (std::size_t i = 0; i < matches_.size(); ++i) {
            for (int s = 0; s < 2; ++s) {
                epoll_event e{};
                e.events = EPOLLIN;
                e.data.u64 = (i << 1) | static_cast<std::uint64_t>(s);
                ::epoll_ctl(epoll_, EPOLL_CTL_ADD, matches_[i]->sides[s].fd, &e);
            }
        }
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    ~Worker() { ::close(epoll_); }

    // Register, join and open the relay of every match, a few at a time, sending again what got no
    // answer: the server's socket holds a few hundred datagrams, and a burst of thousands would
    // lose some.
    bool setUp(const Endpoint& server, std::int64_t deadline, std::string& error) {
        constexpr std::size_t AtOnce = 16;
        constexpr std::int64_t Again = 200'000'000;
        std::size_t next = 0, busy = 0, done = 0;
        epoll_event events[64];
        while (done < matches_.size()) {
            const std::int64_t now = monoNs();
            if (now > deadline) {
                error = std::to_string(matches_.size() - done) + " matches were not set up in time";
                return false;
            }
            for (; busy < AtOnce && next < matches_.size(); ++next, ++busy) {
                matches_[next]->stage = Match::registering;
                kick(*matches_[next], server, now);
            }
            for (Match* m : matches_) {
                if (m->stage != Match::waiting && m->stage != Match::relayed && now - m->lastSent > Again) kick(*m, server, now);
            }
            const int n = ::epoll_wait(epoll_, events, 64, 20);
            for (int i = 0; i < n; ++i) {
                Match& m = *matches_[static_cast<std::size_t>(events[i].data.u64 >> 1)];
                const int s = static_cast<int>(events[i].data.u64 & 1);
                std::uint8_t bytes[512];
                sockaddr_in from{};
                socklen_t size = sizeof from;
                const ssize_t got = ::recvfrom(m.sides[s].fd, bytes, sizeof bytes, 0, reinterpret_cast<sockaddr*>(&from), &size);
                if (got <= 0) continue;
                const std::optional<Message> message = rendezvous::decode({bytes, static_cast<std::size_t>(got)});
                if (!message) continue;
                if (const auto* r = std::get_if<rendezvous::Refused>(&*message)) {
                    error = "the server refused match " + std::to_string(m.id) + " (reason " +
                            std::to_string(static_cast<int>(r->reason)) + ")";
                    return false;
                }
                const Match::Stage before = m.stage;
                answer(m, s, *message);
                if (m.stage != before) kick(m, server, monoNs());
                if (m.stage == Match::relayed && before != Match::relayed) {
                    ++done;
                    --busy;
                }
            }
        }
        return true;
    }

    // Sends each side's datagrams on its schedule and takes in what arrives, until the window
    // has closed and the last ones had time to come in. The kernel stamps each datagram's
    // arrival, so the thread may take them in late: unless `wakeOnArrival`, it looks at its
    // sockets only when it wakes up to send. On loopback the server's send runs the receiver's
    // side in the kernel too, and waking a sleeping receiver's thread is the dearest part of it
    // (an interrupt to another virtual CPU here); a player across the network costs the server
    // no such thing, so the generator never waits in epoll for what the server sends it.
    void traffic(bool relayed, bool wakeOnArrival, const Endpoint& server, std::int64_t startMono, std::int64_t window,
                 std::int64_t windowStartWall, std::uint64_t seed, Results& out) {
        struct Sender {
            std::int64_t phase;
            Match* match;
            int side;
            sockaddr_in to;
        };
        // The sends keep to their schedule within microseconds rather than the default 50 us slack.
        ::prctl(PR_SET_TIMERSLACK, 1UL);
        std::mt19937_64 random(seed);
        std::uniform_int_distribution<std::int64_t> phase(0, Period - 1);
        std::vector<Sender> senders;
        for (Match* m : matches_) {
            for (int s = 0; s < 2; ++s) {
                senders.push_back({phase(random), m, s, socketAddress(relayed ? server : m->sides[1 - s].self)});
            }
        }
        std::sort(senders.begin(), senders.end(), [](const Sender& a, const Sender& b) { return a.phase < b.phase; });
        const std::size_t expected =
            senders.size() * static_cast<std::size_t>(SendsPerSecond) * static_cast<std::size_t>(window / 1'000'000'000 + 1);
        out.delays.reserve(expected);
        out.lateness.reserve(expected);

        const std::int64_t windowStart = startMono + WarmUp, sendEnd = windowStart + window, end = sendEnd + Drain;
        const std::int64_t windowEndWall = windowStartWall + window;
        std::int64_t round = 0, cpuStart = -1;
        std::size_t cursor = 0;
        bool sending = !senders.empty();
        std::uint8_t payload[PayloadBytes] = {};
        payload[0] = TrafficMark;
        epoll_event events[256];
        for (;;) {
            std::int64_t now = monoNs();
            if (cpuStart < 0 && now >= windowStart) cpuStart = threadCpuNs();
            if (now >= end) break;
            int burst = 0;
            while (sending && burst < 64) {
                const Sender& s = senders[cursor];
                const std::int64_t due = startMono + round * Period + s.phase;
                if (due >= sendEnd) {
                    sending = false;
                    out.cpuNs = threadCpuNs() - (cpuStart < 0 ? threadCpuNs() : cpuStart);
                    break;
                }
                if (due > now) break;
                const std::uint32_t id = s.match->id;
                std::memcpy(payload + 1, &id, 4);
                payload[5] = static_cast<std::uint8_t>(s.side);
                const std::int64_t stamp = wallNs();
                std::memcpy(payload + 6, &stamp, 8);
                const ssize_t put = ::sendto(s.match->sides[s.side].fd, payload, sizeof payload, 0,
                                             reinterpret_cast<const sockaddr*>(&s.to), sizeof s.to);
                if (stamp >= windowStartWall && stamp < windowEndWall) {
                    ++out.sent;
                    if (put != static_cast<ssize_t>(sizeof payload)) ++out.sendFailures;
                    out.lateness.push_back(static_cast<std::int32_t>(std::min<std::int64_t>(monoNs() - due, INT32_MAX)));
                }
                if (++cursor == senders.size()) {
                    cursor = 0;
                    ++round;
                }
                ++burst;
                now = monoNs();
            }
            std::int64_t next = sending ? startMono + round * Period + senders[cursor].phase : std::min(end, now + 1'000'000);
            if (burst == 64) next = now;
            if (wakeOnArrival) {
                const std::int64_t wait = std::max<std::int64_t>(std::min(next, end) - now, 0);
                const timespec timeout{static_cast<time_t>(wait / 1'000'000'000), static_cast<long>(wait % 1'000'000'000)};
                takeIn(::epoll_pwait2(epoll_, events, 256, &timeout, nullptr), events, windowStartWall, windowEndWall, out);
            } else {
                // What arrived since the last look, then asleep until the next send.
                int n = 0;
                while ((n = ::epoll_wait(epoll_, events, 256, 0)) > 0) {
                    takeIn(n, events, windowStartWall, windowEndWall, out);
                    if (n < 256) break;
                }
                if (next > monoNs()) sleepUntilMono(next);
            }
        }
    }

private:
    void takeIn(int n, const epoll_event* events, std::int64_t windowStartWall, std::int64_t windowEndWall, Results& out) {
        for (int i = 0; i < n; ++i) {
            receive(*matches_[static_cast<std::size_t>(events[i].data.u64 >> 1)], static_cast<int>(events[i].data.u64 & 1), windowStartWall, windowEndWall, out);
        }
    }

private:
    // What a side does on an answer from the server.
    void answer(Match& m, int s, const Message& message) {
        if (const auto* c = std::get_if<rendezvous::Challenge>(&message)) {
            m.sides[s].cookie = c->cookie;
            m.lastSent = 0;  // asked again at once, now with the cookie
        } else if (const auto* r = std::get_if<rendezvous::Registered>(&message); r && s == 0 && m.stage == Match::registering) {
            m.code = r->code;
            m.stage = Match::joining;
        } else if (const auto* i = std::get_if<rendezvous::Introduce>(&message); i && m.stage == Match::joining) {
            // Either side's introduction carries the token: the benchmark holds both sockets.
            m.token = i->token;
            m.stage = Match::opening;
        } else if (std::holds_alternative<rendezvous::RelayReady>(message) && m.stage == Match::opening) {
            m.sides[s].ready = true;
            if (m.sides[0].ready && m.sides[1].ready) m.stage = Match::relayed;
        }
    }

    // Sends the match's next request (again), and after a challenge at once.
    void kick(Match& m, const Endpoint& server, std::int64_t now) {
        Side& host = m.sides[0];
        Side& joiner = m.sides[1];
        switch (m.stage) {
            case Match::registering:
                sendMessage(host.fd, server, rendezvous::Register{Version, host.self, host.cookie, std::nullopt, false});
                break;
            case Match::joining:
                sendMessage(joiner.fd, server, rendezvous::Join{Version, joiner.self, joiner.cookie, *m.code, server});
                break;
            case Match::opening:
                for (Side* s : {&host, &joiner}) {
                    if (!s->ready) sendMessage(s->fd, server, rendezvous::RelayOpen{m.token, s->cookie});
                }
                break;
            default: break;
        }
        m.lastSent = now;
    }

    void receive(Match& m, int side, std::int64_t windowStartWall, std::int64_t windowEndWall, Results& out) {
        constexpr int Batch = 16;
        mmsghdr messages[Batch];
        iovec vectors[Batch];
        std::uint8_t bytes[Batch][128];
        alignas(cmsghdr) std::uint8_t control[Batch][CMSG_SPACE(sizeof(timespec))];
        for (int i = 0; i < Batch; ++i) {
            vectors[i] = {bytes[i], sizeof bytes[i]};
            messages[i].msg_hdr = {};
            messages[i].msg_hdr.msg_iov = &vectors[i];
            messages[i].msg_hdr.msg_iovlen = 1;
            messages[i].msg_hdr.msg_control = control[i];
            messages[i].msg_hdr.msg_controllen = sizeof control[i];
        }
        const int n = ::recvmmsg(m.sides[side].fd, messages, Batch, MSG_DONTWAIT, nullptr);
        if (n <= 0) return;
        for (int i = 0; i < n; ++i) {
            const std::uint8_t* b = bytes[i];
            if (messages[i].msg_len != PayloadBytes || b[0] != TrafficMark) continue;  // a late answer of the server's
            std::uint32_t id = 0;
            std::int64_t stamp = 0;
            std::memcpy(&id, b + 1, 4);
            std::memcpy(&stamp, b + 6, 8);
            if (id != m.id || b[5] != 1 - side) {
                ++out.misdelivered;
                continue;
            }
            std::int64_t arrived = -1;
            for (cmsghdr* c = CMSG_FIRSTHDR(&messages[i].msg_hdr); c; c = CMSG_NXTHDR(&messages[i].msg_hdr, c)) {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                    timespec t{};
                    std::memcpy(&t, CMSG_DATA(c), sizeof t);
                    arrived = std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
                }
            }
            if (stamp < windowStartWall || stamp >= windowEndWall) continue;
            if (arrived < 0) {
                out.error = "the kernel did not stamp a datagram's arrival";
                continue;
            }
            ++out.received;
            out.delays.push_back(static_cast<std::int32_t>(std::clamp<std::int64_t>(arrived - stamp, INT32_MIN, INT32_MAX)));
        }
    }

    std::vector<Match*> matches_;
    int epoll_ = -1;
};

// ---- one step: N matches through the server, and the same traffic directly

struct Spread {
    double p50 = NAN, p99 = NAN, max = NAN;  // microseconds
};

Spread spreadOf(std::vector<std::int32_t>& ns) {
    Spread s;
    if (ns.empty()) return s;
    const auto at = [&](double q) {
        const std::size_t k = std::min(ns.size() - 1, static_cast<std::size_t>(q * static_cast<double>(ns.size())));
        std::nth_element(ns.begin(), ns.begin() + static_cast<std::ptrdiff_t>(k), ns.end());
        return ns[k] / 1000.0;
    };
    s.p50 = at(0.50);
    s.p99 = at(0.99);
    s.max = *std::max_element(ns.begin(), ns.end()) / 1000.0;
    return s;
}

struct Phase {
    Spread delay, late;
    double loss = NAN;
    std::uint64_t sent = 0, received = 0, misdelivered = 0, sendFailures = 0;
    double generatorCpu = 0, busiestThread = 0;  // % of a core, over the window
    double serverCpu = NAN;                     // % of its core
    double serverWaited = NAN;                  // % of the window it was ready to run but another task had its core
    std::string error;
};

struct Settings {
    std::vector<int> steps = {250, 500, 750, 1000, 1250, 1500, 2000, 3000};
    double seconds = 10;
    int codes = 50000;
    int threads = 0;
    int serverCpu = -1;
    bool allSteps = false;
    bool wakeOnArrival = false;
    std::string server = RVX_BENCH_SERVER;
    std::vector<int> generatorCpus;
    std::string dir;
};

// Runs the traffic of every worker on its own thread and gathers what they measured.
Phase runTraffic(std::vector<std::unique_ptr<Worker>>& workers, const Settings& settings, bool relayed, const Endpoint& server,
                 pid_t serverPid, std::int64_t window) {
    const std::int64_t startMono = monoNs() + 50'000'000;
    const std::int64_t windowStartWall = wallNs() + (startMono - monoNs()) + WarmUp;
    std::vector<Results> results(workers.size());
    std::vector<std::thread> threads;
    for (std::size_t w = 0; w < workers.size(); ++w) {
        threads.emplace_back([&, w] {
            workers[w]->traffic(relayed, settings.wakeOnArrival, server, startMono, window, windowStartWall, 7919 * (w + 1), results[w]);
        });
    }
    Phase phase;
    if (serverPid > 0) {
        sleepUntilMono(startMono + WarmUp);
        const double cpu0 = statCpuSeconds(serverPid), waited0 = runQueueSeconds(serverPid);
        const std::int64_t t0 = monoNs();
        sleepUntilMono(startMono + WarmUp + window);
        const double cpu1 = statCpuSeconds(serverPid), waited1 = runQueueSeconds(serverPid);
        const double seconds = static_cast<double>(monoNs() - t0) * 1e-9;
        phase.serverCpu = 100 * (cpu1 - cpu0) / seconds;
        phase.serverWaited = 100 * (waited1 - waited0) / seconds;
    }
    for (std::thread& t : threads) t.join();
    std::vector<std::int32_t> delays, late;
    for (Results& r : results) {
        delays.insert(delays.end(), r.delays.begin(), r.delays.end());
        if (!r.error.empty()) phase.error = r.error;
        late.insert(late.end(), r.lateness.begin(), r.lateness.end());
        phase.sent += r.sent;
        phase.received += r.received;
        phase.misdelivered += r.misdelivered;
        phase.sendFailures += r.sendFailures;
        const double cpu = 100 * static_cast<double>(r.cpuNs) / static_cast<double>(window);
        phase.generatorCpu += cpu;
        phase.busiestThread = std::max(phase.busiestThread, cpu);
    }
    phase.delay = spreadOf(delays);
    phase.late = spreadOf(late);
    phase.loss = phase.sent ? 1 - static_cast<double>(phase.received) / static_cast<double>(phase.sent) : NAN;
    return phase;
}

struct Step {
    int matches = 0;
    Phase relay, direct;
    Spread added;  // the relay's p50 and p99 less the direct ones, its largest less the direct p50
    std::string serverEnd, error;
    // The generator could not keep its schedule: the step measured it rather than the server.
    bool generatorBehind() const { return relay.late.p99 > 1000 || relay.busiestThread > 90; }
    bool kept() const {
        return error.empty() && !generatorBehind() && relay.misdelivered == 0 && added.p99 <= DelayBudgetMs * 1000 &&
               relay.loss < LossBudget;
    }
};

Step runStep(int n, const Settings& settings) {
    Step step;
    step.matches = n;
    std::vector<Match> matches(static_cast<std::size_t>(n));
    struct Closer {
        std::vector<Match>& matches;
        ~Closer() {
            for (Match& m : matches) {
                for (Side& s : m.sides) {
                    if (s.fd >= 0) ::close(s.fd);
                }
            }
        }
    } closer{matches};
    for (std::size_t i = 0; i < matches.size(); ++i) {
        matches[i].id = static_cast<std::uint32_t>(i);
        for (int s = 0; s < 2; ++s) {
            matches[i].sides[s].fd = openSocket(playerAddress(static_cast<std::uint32_t>(2 * i + s)), matches[i].sides[s].self);
            if (matches[i].sides[s].fd < 0) {
                step.error = std::string("cannot open a socket: ") + std::strerror(errno);
                return step;
            }
        }
    }
    const std::size_t threads = std::min<std::size_t>(static_cast<std::size_t>(settings.threads), matches.size());
    std::vector<std::unique_ptr<Worker>> workers;
    for (std::size_t w = 0; w < threads; ++w) {
        std::vector<Match*> mine;
        for (std::size_t i = w; i < matches.size(); i += threads) mine.push_back(&matches[i]);
        workers.push_back(std::make_unique<Worker>(std::move(mine)));
    }
    const std::int64_t window = static_cast<std::int64_t>(settings.seconds * 1e9);
    {
        const std::string most = std::to_string(n + 16);
        Server server(settings.server, settings.serverCpu, {"--max-relays", most, "--max-codes", most}, settings.dir);
        if (!server.listening()) {
            step.error = "the server did not listen: " + server.errors();
            return step;
        }
        const std::int64_t deadline = monoNs() + 60'000'000'000;
        std::vector<std::string> errors(workers.size());
        std::vector<std::thread> setUps;
        for (std::size_t w = 0; w < workers.size(); ++w) {
            setUps.emplace_back([&, w] { workers[w]->setUp(server.at(), deadline, errors[w]); });
        }
        for (std::thread& t : setUps) t.join();
        for (const std::string& e : errors) {
            if (!e.empty()) step.error = e;
        }
        if (!step.error.empty()) return step;
        std::printf("%6d matches set up through the server (pid %d)\n", n, static_cast<int>(server.pid()));
        std::fflush(stdout);
        step.relay = runTraffic(workers, settings, true, server.at(), server.pid(), window);
        step.serverEnd = server.stop();
        if (!step.relay.error.empty()) step.error = step.relay.error;
    }
    // The baseline needs no server; half the window tells its spread well enough.
    step.direct = runTraffic(workers, settings, false, {}, -1, window / 2);
    // The largest less the direct median: the direct largest is a single outlier of its own.
    step.added = {step.relay.delay.p50 - step.direct.delay.p50, step.relay.delay.p99 - step.direct.delay.p99,
                  step.relay.delay.max - step.direct.delay.p50};
    return step;
}

// ---- memory per registered code

struct MemoryFigure {
    long before = 0, after = 0;  // kB
    int registered = 0;
    std::string serverEnd, error;
};

MemoryFigure registerCodes(const Settings& settings) {
    MemoryFigure figure;
    const int k = settings.codes;
    Server server(settings.server, settings.serverCpu, {"--max-codes", std::to_string(k + 16)}, settings.dir);
    if (!server.listening()) {
        figure.error = "the server did not listen: " + server.errors();
        return figure;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    figure.before = statusKilobytes(server.pid(), "VmRSS");

    // Each host from an address of its own, as hosts behind their own routers are: every table
    // the server keeps by address grows with the codes too. A few at a time, asked again when
    // no answer came.
    constexpr int AtOnce = 64;
    constexpr std::int64_t Again = 200'000'000;
    struct Host {
        int fd = -1;
        Endpoint self;
        std::uint64_t cookie = 0;
        std::int64_t lastSent = 0;
    };
    std::vector<Host> hosts(AtOnce);
    const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    int started = 0, inFlight = 0;
    const auto ask = [&](Host& h) {
        sendMessage(h.fd, server.at(), rendezvous::Register{Version, h.self, h.cookie, std::nullopt, false});
        h.lastSent = monoNs();
    };
    const auto start = [&](std::size_t slot) {
        Host& h = hosts[slot];
        h = Host{};
        h.fd = openSocket(playerAddress(static_cast<std::uint32_t>(started)), h.self);
        if (h.fd < 0) return false;
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.u64 = slot;
        ::epoll_ctl(epoll, EPOLL_CTL_ADD, h.fd, &e);
        ++started;
        ++inFlight;
        ask(h);
        return true;
    };
    const auto finish = [&](Host& h) {
        ::close(h.fd);
        h.fd = -1;
        --inFlight;
    };
    const std::int64_t deadline = monoNs() + 60'000'000'000;
    for (std::size_t slot = 0; slot < hosts.size() && started < k; ++slot) start(slot);
    epoll_event events[AtOnce];
    while (inFlight > 0 && figure.error.empty()) {
        if (monoNs() > deadline) {
            figure.error = std::to_string(k - figure.registered) + " hosts were not registered in time";
            break;
        }
        const int n = ::epoll_wait(epoll, events, AtOnce, 20);
        for (int i = 0; i < n; ++i) {
            const auto slot = static_cast<std::size_t>(events[i].data.u64);
            Host& h = hosts[slot];
            std::uint8_t bytes[512];
            const ssize_t got = ::recv(h.fd, bytes, sizeof bytes, 0);
            if (got <= 0) continue;
            const std::optional<Message> m = rendezvous::decode({bytes, static_cast<std::size_t>(got)});
            if (!m) continue;
            if (const auto* c = std::get_if<rendezvous::Challenge>(&*m)) {
                h.cookie = c->cookie;
                ask(h);
            } else if (std::holds_alternative<rendezvous::Registered>(*m)) {
                ++figure.registered;
                // The server keeps the code for 10 minutes without hearing from the host again.
                finish(h);
                if (started < k && !start(slot)) figure.error = std::string("cannot open a socket: ") + std::strerror(errno);
            } else if (const auto* r = std::get_if<rendezvous::Refused>(&*m)) {
                figure.error = "the server refused a host (reason " + std::to_string(static_cast<int>(r->reason)) + ")";
            }
        }
        const std::int64_t now = monoNs();
        for (Host& h : hosts) {
            if (h.fd >= 0 && now - h.lastSent > Again) ask(h);
        }
    }
    for (Host& h : hosts) {
        if (h.fd >= 0) ::close(h.fd);
    }
    ::close(epoll);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    figure.after = statusKilobytes(server.pid(), "VmRSS");
    figure.serverEnd = server.stop();
    return figure;
}

// ---- the report

struct Row {
    std::string figure, value, baseline, ratio, budget, verdict;
};

std::string micros(double us) { return std::isnan(us) ? "-" : us >= 1000 ? fixed(us / 1000, 2) + " ms" : fixed(us, 1) + " us"; }
std::string percent(double p, int decimals = 1) { return std::isnan(p) ? "-" : fixed(p, decimals) + "%"; }

void printStep(const Step& s) {
    if (!s.error.empty()) {
        std::printf("%6d matches: %s\n", s.matches, s.error.c_str());
        return;
    }
    const Phase& r = s.relay;
    const Phase& d = s.direct;
    std::printf("%6d matches: server %5.1f%% of its core | added delay p50 %s, p99 %s, max %s | loss %s (%llu of %llu)%s | %s\n",
                s.matches, r.serverCpu, micros(s.added.p50).c_str(), micros(s.added.p99).c_str(), micros(s.added.max).c_str(),
                percent(100 * r.loss, 3).c_str(), static_cast<unsigned long long>(r.sent - r.received),
                static_cast<unsigned long long>(r.sent), r.misdelivered ? " MISDELIVERED" : "",
                s.kept() ? "kept" : s.generatorBehind() ? "not the server's" : "MISSED");
    std::printf("      through the relay: p50 %s, p99 %s, max %s\n", micros(r.delay.p50).c_str(), micros(r.delay.p99).c_str(),
                micros(r.delay.max).c_str());
    std::printf("      direct: p50 %s, p99 %s, max %s, loss %s\n", micros(d.delay.p50).c_str(), micros(d.delay.p99).c_str(),
                micros(d.delay.max).c_str(), percent(100 * d.loss, 3).c_str());
    std::printf("      generator: %.0f%% of a core in all (busiest thread %.0f%%), sends late p50 %s, p99 %s, max %s; direct: "
                "%.0f%% (%.0f%%), late p99 %s\n",
                r.generatorCpu, r.busiestThread, micros(r.late.p50).c_str(), micros(r.late.p99).c_str(), micros(r.late.max).c_str(),
                d.generatorCpu, d.busiestThread, micros(d.late.p99).c_str());
    if (r.sendFailures) {
        std::printf("      %llu of the generator's sends were refused by its own socket (counted as lost)\n",
                    static_cast<unsigned long long>(r.sendFailures));
    }
    if (s.generatorBehind()) std::printf("      the load generator fell behind: this step measured it, not the server\n");
    std::printf("      server: waited for its core %.1f%% of the window; %s\n", r.serverWaited, s.serverEnd.c_str());
    std::fflush(stdout);
}

std::vector<int> numbers(const std::string& text) {
    std::vector<int> out;
    std::stringstream list(text);
    for (std::string item; std::getline(list, item, ',');) {
        if (const int n = std::atoi(item.c_str()); n > 0) out.push_back(n);
    }
    return out;
}

int run(int argc, char** argv) {
    Settings settings;
    if (const char* text = std::getenv("RVX_BENCH_WINDOW_SECONDS"); text && std::atof(text) > 0) settings.seconds = std::atof(text);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--steps") {
            settings.steps = numbers(value());
        } else if (arg == "--seconds") {
            settings.seconds = std::max(1.0, std::atof(value().c_str()));
        } else if (arg == "--codes") {
            settings.codes = std::max(0, std::atoi(value().c_str()));
        } else if (arg == "--threads") {
            settings.threads = std::max(1, std::atoi(value().c_str()));
        } else if (arg == "--server-cpu") {
            settings.serverCpu = std::atoi(value().c_str());
        } else if (arg == "--all-steps") {
            settings.allSteps = true;
        } else if (arg == "--server") {
            settings.server = value();
        } else if (arg == "--waking-generator") {
            settings.wakeOnArrival = true;
        } else if (arg.rfind("--benchmark", 0) == 0) {
            continue;
        } else {
            std::cerr << "bench_relay: unknown option " << arg << "\n";
            return 2;
        }
    }
    std::vector<int> cpus = allowedCpus();
    if (cpus.empty()) cpus.push_back(0);
    if (settings.serverCpu < 0 || std::find(cpus.begin(), cpus.end(), settings.serverCpu) == cpus.end()) {
        settings.serverCpu = cpus.back();
    }
    for (auto it = cpus.rbegin(); it != cpus.rend(); ++it) {
        if (*it != settings.serverCpu) settings.generatorCpus.push_back(*it);
    }
    if (settings.generatorCpus.empty()) settings.generatorCpus.push_back(settings.serverCpu);
    if (settings.threads == 0) settings.threads = static_cast<int>(std::min<std::size_t>(8, settings.generatorCpus.size()));
    // The program's own threads (this one, the generator's) keep off the server's core; within the
    // others they go where the scheduler finds room, since the machine may be running other work.
    pinThread(::pthread_self(), settings.generatorCpus);

    // Two sockets a match and the memory figure's few: more than the usual 1,024 descriptors.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);

    settings.dir = (std::filesystem::temp_directory_path() / "rvx-bench-relay").string();
    std::filesystem::create_directories(settings.dir);
    std::printf("rotorvex-server on CPU %d; the load generator: %d thread(s) on the other %zu CPUs", settings.serverCpu, settings.threads,
                settings.generatorCpus.size());
    std::printf("; %d datagrams a second each way of %zu bytes (%zu with headers); windows of %.0f s (direct: %.0f s)\n",
                SendsPerSecond, PayloadBytes, PayloadBytes + 28, settings.seconds, settings.seconds / 2);
    std::fflush(stdout);

    std::printf("load average at the start: %s", readText("/proc/loadavg").c_str());
    std::fflush(stdout);
    std::vector<Step> steps;
    for (int n : settings.steps) {
        if (2 * static_cast<rlim_t>(n) + 64 > files.rlim_cur) {
            std::printf("%6d matches: more sockets than this process may open (%llu)\n", n,
                        static_cast<unsigned long long>(files.rlim_cur));
            break;
        }
        steps.push_back(runStep(n, settings));
        printStep(steps.back());
        if (!steps.back().kept() && !settings.allSteps) break;
    }
    MemoryFigure memory;
    if (settings.codes > 0) {
        memory = registerCodes(settings);
        if (!memory.error.empty()) {
            std::printf("memory: %s\n", memory.error.c_str());
        } else {
            std::printf("memory: VmRSS %ld kB idle, %ld kB with %d codes: %.0f bytes a code\n      server: %s\n", memory.before,
                        memory.after, memory.registered, 1024.0 * static_cast<double>(memory.after - memory.before) / memory.registered,
                        memory.serverEnd.c_str());
        }
    }

    // The figure: the most matches of a step kept, every smaller step kept too.
    const Step* best = nullptr;
    for (const Step& s : steps) {
        if (!s.kept()) break;
        best = &s;
    }
    const Step* atTarget = nullptr;
    for (const Step& s : steps) {
        if (s.matches == TargetMatches && s.error.empty()) atTarget = &s;
    }
    std::vector<Row> rows;
    {
        Row row{"relayed matches on one core, p99 added delay <= 1 ms and loss < 0.5%", "", "", "-",
                ">= " + std::to_string(TargetMatches), ""};
        if (best) {
            row.value = std::to_string(best->matches) + " (server " + fixed(best->relay.serverCpu, 0) + "% of its core, p99 added " +
                        micros(best->added.p99) + ", loss " + percent(100 * best->relay.loss, 2) + ")";
            row.baseline = "the same traffic direct: p99 " + micros(best->direct.delay.p99);
        } else {
            row.value = steps.empty() ? "not run" : "none of the steps";
            row.baseline = "-";
        }
        row.verdict = best && best->matches >= TargetMatches ? "kept" : "MISSED";
        // A step the generator could not drive says nothing of the server.
        const auto firstMissed = std::find_if(steps.begin(), steps.end(), [](const Step& s) { return !s.kept(); });
        if (firstMissed != steps.end() && firstMissed->generatorBehind()) {
            row.value += "; the load generator fell behind at " + std::to_string(firstMissed->matches) + " matches";
            if (row.verdict == "MISSED") row.verdict = "unknown";
        }
        rows.push_back(row);
    }
    if (atTarget) {
        rows.push_back({"added delay through the relay at 1000 matches, p99", micros(atTarget->added.p99) + " (p50 " +
                            micros(atTarget->added.p50) + ", max " + micros(atTarget->added.max) + ")",
                        "direct on loopback: p99 " + micros(atTarget->direct.delay.p99), "-", "<= 1 ms",
                        atTarget->added.p99 <= DelayBudgetMs * 1000 ? "kept" : "MISSED"});
        rows.push_back({"server CPU at 1000 relayed matches", percent(atTarget->relay.serverCpu, 0) + " of its core",
                        "the load generator: " + fixed(atTarget->relay.generatorCpu, 0) + "% of a core on " +
                            std::to_string(settings.threads) + (settings.threads == 1 ? " thread" : " threads"),
                        "-", "-", "-"});
    }
    if (settings.codes > 0) {
        Row row{"server memory per registered code", "", "", "-", "-", "-"};
        if (memory.error.empty() && memory.registered > 0) {
            row.value = fixed(1024.0 * static_cast<double>(memory.after - memory.before) / memory.registered, 0) + " bytes (" +
                        std::to_string(memory.registered) + " codes)";
            row.baseline = "the idle server's VmRSS: " + fixed(static_cast<double>(memory.before) / 1024, 1) + " MB";
        } else {
            row.value = "not measured: " + memory.error;
        }
        rows.push_back(row);
    }
    std::printf("load average at the end: %s", readText("/proc/loadavg").c_str());
    std::cout << "\nFigures\n";
    for (const Row& row : rows) {
        std::cout << "  " << row.figure << ": " << row.value << "\n    against " << row.baseline << "; budget " << row.budget << ": "
                  << row.verdict << "\n";
    }
    if (const char* path = std::getenv("RVX_BENCH_REPORT"); path && *path) {
        std::ofstream report(path, std::ios::app);
        for (const Row& row : rows) {
            report << "| " << row.figure << " | " << row.value << " | " << row.baseline << " | " << row.ratio << " | " << row.budget
                   << " | " << row.verdict << " |\n";
        }
        if (!report) std::cerr << "cannot append to the report " << path << "\n";
    }
    return 0;
}

}  // namespace
}  // namespace rvx::relaybench

int main(int argc, char** argv) { return rvx::relaybench::run(argc, argv); }
