// Two machines in one process, each with its own Game and rollback session, talking in the
// protocol's own messages over a simulated link: delay, jitter (which reorders), loss, clocks
// that drift apart, one machine starting late. Whatever the link does, both must confirm the
// same inputs and the same checksums, equal to a plain local run of those inputs, and never
// see a desync that is not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "net/net_frame.h"
#include "net/protocol.h"
#include "net/session.h"
#include "net/snapshot.h"
#include "net/time_sync.h"
#include "net_game.h"

namespace rvx::test {
namespace {

constexpr double Period = 1 / RetraceHz;
constexpr int Frames = 2500;

struct Conditions {
    const char* name;
    double roundTrip;  // seconds, both ways together, before jitter
    double jitter;     // up to this much more each way, uniformly: later packets overtake earlier ones
    double loss;       // share of packets lost each way
    double drift;      // the joiner's clock runs this much fast (0.002: 0.2 %)
    int lateStart;     // frames the joiner starts after the host
    int inputDelay;
    int mode;
    bool bundledLevel;  // else the small arena that reads the clock every few frames
};

struct InFlight {
    double at;
    std::vector<std::uint8_t> bytes;
};

class Direction {
public:
    Direction(const Conditions& c, unsigned seed) : c_(c), random_(seed) {}
    void send(double now, std::vector<std::uint8_t> bytes) {
        if (uniform() < c_.loss) return;
        flight_.push_back({now + c_.roundTrip / 2 + uniform() * c_.jitter, std::move(bytes)});
    }
    double next() const {
        double t = 1e18;
        for (const InFlight& p : flight_) t = std::min(t, p.at);
        return t;
    }
    // Everything due by now, in the order it arrives.
    std::vector<std::vector<std::uint8_t>> arrived(double now) {
        std::stable_sort(flight_.begin(), flight_.end(), [](const InFlight& a, const InFlight& b) { return a.at < b.at; });
        std::vector<std::vector<std::uint8_t>> out;
        while (!flight_.empty() && flight_.front().at <= now) {
            out.push_back(std::move(flight_.front().bytes));
            flight_.erase(flight_.begin());
        }
        return out;
    }

private:
    double uniform() { return std::uniform_real_distribution<double>(0, 1)(random_); }
    Conditions c_;
    std::mt19937_64 random_;
    std::vector<InFlight> flight_;
};

struct Machine {
    Machine(const net::MatchSetup& setup, int player, unsigned seed)
        : sim(g.game, g.platform, setup.startTime, 1 - player),
          session({player, setup.inputDelay, 0}, sim),
          keys(seed) {
        started = net::startNetMatch(g.game, g.platform, setup);
    }

    // Someone at the keys: a held combination that changes now and then, and the fire button.
    net::Input nextKeys() {
        if (std::uniform_int_distribution<int>(0, 9)(keys) == 0) held = static_cast<net::Input>(keys() & net::FlightBits);
        return static_cast<net::Input>((held & ~net::inputBit::fire) | (keys() % 3 == 0 ? net::inputBit::fire : 0));
    }

    NetGame g;
    net::GameSimulation sim;
    net::RollbackSession session;
    net::TimeSync sync;
    std::mt19937 keys;
    net::Input held = 0;
    bool started = false;
    double nextTick = 0;
    std::map<int, std::uint64_t> sums;
    int refused = 0, stalls = 0, replays = 0, deepest = 0;
};

net::Inputs messageOf(const Machine& m, std::uint32_t matchId) {
    net::Inputs msg;
    msg.matchId = matchId;
    msg.firstFrame = m.session.unackedFrom();
    const auto unacked = m.session.unacked(net::MostInputsPerMessage);
    msg.inputs.assign(unacked.begin(), unacked.end());
    msg.ackFrame = m.session.remoteEnd();
    msg.senderFrame = m.session.frame();
    msg.advantage = static_cast<std::int16_t>(std::clamp(m.sync.advantage() * 256, -32000.0, 32000.0));
    msg.checksumFrame = m.session.lastChecksumFrame();
    msg.checksum = m.session.lastChecksum();
    return msg;
}

void receive(Machine& m, const std::vector<std::uint8_t>& bytes, std::uint32_t matchId, double roundTrip) {
    const auto message = net::decode(bytes);
    ASSERT_TRUE(message);
    const auto* in = std::get_if<net::Inputs>(&*message);
    ASSERT_TRUE(in);
    if (in->matchId != matchId) return;
    if (!m.session.receiveInputs(in->firstFrame, in->inputs) || !m.session.receiveAck(in->ackFrame)) ++m.refused;
    if (in->checksumFrame >= 0) m.session.receiveChecksum(in->checksumFrame, in->checksum);
    m.sync.remoteFrameSeen(in->senderFrame, m.session.frame(), roundTrip, RetraceHz);
    m.sync.remoteAdvantageSeen(in->advantage / 256.0);
}

class LinkConditions : public ::testing::TestWithParam<Conditions> {};

TEST_P(LinkConditions, BothMachinesConfirmTheSameFramesAsALocalRun) {
    const Conditions c = GetParam();
    const TileMap tiles = c.bundledLevel ? bundledLevels().at(0).tiles : boxArena();
    const net::MatchSetup setup = setupOf(tiles, c.mode, c.mode == 0, c.inputDelay);
    Machine host(setup, 0, 101), joiner(setup, 1, 202);
    ASSERT_TRUE(host.started && joiner.started);
    Direction toJoiner(c, 1), toHost(c, 2);
    joiner.nextTick = c.lateStart * Period;
    const double rate[2] = {1.0, 1.0 / (1.0 + c.drift)};
    Machine* machines[2] = {&host, &joiner};
    Direction* outgoing[2] = {&toJoiner, &toHost};

    double now = 0;
    const double giveUp = Frames * Period * 2 + 10;
    while (std::min(host.session.settled(), joiner.session.settled()) < Frames && now < giveUp) {
        now = std::min({host.nextTick, joiner.nextTick, toJoiner.next(), toHost.next()});
        for (const auto& bytes : toJoiner.arrived(now)) receive(joiner, bytes, setup.matchId, c.roundTrip);
        for (const auto& bytes : toHost.arrived(now)) receive(host, bytes, setup.matchId, c.roundTrip);
        for (int i = 0; i < 2; ++i) {
            Machine& m = *machines[i];
            if (m.nextTick > now) continue;
            const net::TickResult r = m.session.tick(m.nextKeys());
            m.stalls += !r.advanced;
            m.replays += r.replayed > 0;
            m.deepest = std::max(m.deepest, r.replayed);
            if (m.session.lastChecksumFrame() >= 0) m.sums[m.session.lastChecksumFrame()] = m.session.lastChecksum();
            outgoing[i]->send(now, net::encode(messageOf(m, setup.matchId)));
            m.nextTick += Period * m.sync.stretch() * rate[i];
        }
    }
    ASSERT_GE(std::min(host.session.settled(), joiner.session.settled()), Frames) << "the match did not get through";

    EXPECT_FALSE(host.session.desync()) << "frame " << host.session.desync()->frame;
    EXPECT_FALSE(joiner.session.desync()) << "frame " << joiner.session.desync()->frame;
    EXPECT_EQ(host.refused + joiner.refused, 0);
    // Every frame's inputs, confirmed alike on both.
    for (int f = 0; f < Frames; ++f) {
        for (int p = 0; p < 2; ++p) {
            ASSERT_EQ(host.session.inputOf(p, f), joiner.session.inputOf(p, f)) << "frame " << f << ", player " << p + 1;
        }
    }
    // A plain local run of those inputs passes through the same states.
    NetGame local;
    ASSERT_TRUE(net::startNetMatch(local.game, local.platform, setup));
    net::GameSimulation sim(local.game, local.platform, setup.startTime, 1);
    int compared = 0;
    for (int f = 0; f < Frames; ++f) {
        sim.advanceFrame(f, host.session.inputOf(0, f) & net::FlightBits, host.session.inputOf(1, f) & net::FlightBits, false);
        if ((f + 1) % net::ChecksumInterval) continue;
        const std::uint64_t sum = net::checksumOf(net::takeSnapshot(local.game));
        ASSERT_TRUE(host.sums.count(f) && joiner.sums.count(f)) << "frame " << f;
        EXPECT_EQ(host.sums[f], sum) << "frame " << f;
        EXPECT_EQ(joiner.sums[f], sum) << "frame " << f;
        ++compared;
    }
    EXPECT_EQ(compared, Frames / net::ChecksumInterval);
    // The side ahead slows until the two are level: neither ends far ahead of the other.
    EXPECT_LT(std::abs(host.session.frame() - joiner.session.frame()), net::PredictionLimit);
    std::printf("  %s: rollbacks %d/%d, deepest %d/%d, stalls %d/%d, skew %.2f\n", c.name, host.replays,
                joiner.replays, host.deepest, joiner.deepest, host.stalls, joiner.stalls, host.sync.skew());
}

const Conditions conditionTable[] = {
    {"PerfectLink", 0, 0, 0, 0, 0, 0, 3, false},
    {"Lan", 0.002, 0.001, 0, 0, 0, 1, 2, false},
    {"RoundTrip50Jitter10Loss2", 0.050, 0.010, 0.02, 0, 0, 1, 3, false},
    {"RoundTrip150Jitter20Loss2", 0.150, 0.020, 0.02, 0, 0, 2, 3, false},
    {"RoundTrip150BundledLevelWithEffect", 0.150, 0.020, 0.02, 0, 0, 2, 0, true},
    {"RoundTrip250Jitter40Loss5", 0.250, 0.040, 0.05, 0, 0, 3, 2, false},
    {"RoundTrip250NoInputDelay", 0.250, 0.010, 0.02, 0, 0, 0, 3, false},
    {"Loss10WithReordering", 0.100, 0.060, 0.10, 0, 0, 2, 3, false},
    {"JoinerClockFast", 0.100, 0.010, 0.02, 0.002, 0, 2, 2, false},
    {"JoinerClockSlow", 0.100, 0.010, 0.02, -0.002, 0, 2, 3, false},
    {"JoinerStartsLate", 0.100, 0.010, 0.02, 0, 20, 2, 3, false},
};

INSTANTIATE_TEST_SUITE_P(Table, LinkConditions, ::testing::ValuesIn(conditionTable),
                         [](const ::testing::TestParamInfo<Conditions>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rvx::test
