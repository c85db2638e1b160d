// The rollback session on a toy simulation whose state is a running hash of every input it
// played: prediction, re-simulation from the first wrong guess, the barrier, what it refuses
// from the other machine, the stop after Escape, and checksums compared only when confirmed.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "net/session.h"

namespace rvx::net {
namespace {

// The hash depends on the order of the frames as well as on their inputs, so a frame skipped,
// played twice or played with a wrong guess leaves a different state. `played` also records
// replayed frames, which lets the tests see what the session did on a tick.
class HashSimulation : public Simulation {
public:
    void saveState(int slot) override { slots[static_cast<std::size_t>(slot)] = state; }
    void loadState(int slot) override { state = slots[static_cast<std::size_t>(slot)]; }
    // The skew touches only the reported sum and never the state, so two machines can play alike
    // and still disagree on checksums.
    std::uint64_t checksumSaved(int slot, int) override { return slots[static_cast<std::size_t>(slot)] ^ skew; }
    void advanceFrame(int frame, Input one, Input two, bool replaying) override {
        // Frame and inputs are packed into separate bits before mixing: frame 3 with inputs 16 and
        // 4 gives 0x31004. The multiplier is odd, so two different values stay different after the
        // multiplication.
        state = (state ^ (static_cast<std::uint64_t>(frame) << 16 | one << 8 | two)) * 0x100000001b3ULL;
        played.push_back({frame, one, two, replaying});
    }
    struct Played {
        int frame;
        Input one, two;
        bool replaying;
    };
    std::uint64_t state = 1;
    std::uint64_t skew = 0;  // makes this machine's checksums differ
    std::array<std::uint64_t, StateSlots> slots{};
    std::vector<Played> played;
};

// The state a plain run of these inputs reaches.
std::uint64_t plainRun(const std::vector<std::pair<Input, Input>>& inputs) {
    // A new simulation starts from the same state 1 as the one under test, so the results can be
    // compared directly. Frames count from 0, so this does not fit a run that starts later.
    HashSimulation sim;
    for (std::size_t f = 0; f < inputs.size(); ++f) sim.advanceFrame(static_cast<int>(f), inputs[f].first, inputs[f].second, false);
    return sim.state;
}

TEST(Session, PredictsTheLastInputAndReplaysFromTheFirstWrongGuess) {
    HashSimulation sim;
    // The three numbers are the local player, the input delay and the first frame of the run.
    RollbackSession host({0, 0, 0}, sim);
    const Input remote[] = {inputBit::left, inputBit::left};
    ASSERT_TRUE(host.receiveInputs(0, remote));
    for (int f = 0; f < 5; ++f) EXPECT_TRUE(host.tick(inputBit::fire).advanced);
    // Frames 2-4 were played on the guess "left"; frame 3 was really "up".
    EXPECT_EQ(sim.played[4].two, inputBit::left);
    const Input late[] = {inputBit::left, inputBit::up, inputBit::up};
    ASSERT_TRUE(host.receiveInputs(2, late));
    // Only the next tick should be on record: frames 3 and 4 again, then frame 5 for the first
    // time. Frame 2 was guessed right and is not replayed.
    sim.played.clear();
    const TickResult r = host.tick(inputBit::fire);
    EXPECT_EQ(r.replayed, 2);  // frames 3 and 4
    ASSERT_EQ(sim.played.size(), 3u);
    EXPECT_EQ(sim.played[0].frame, 3);
    EXPECT_TRUE(sim.played[0].replaying);
    EXPECT_FALSE(sim.played[2].replaying);
    EXPECT_EQ(host.settled(), 5);
    // 16 is fire, 1 is left and 4 is up. The last pair is frame 5, still a guess that repeats the
    // latest known input.
    const std::vector<std::pair<Input, Input>> truth = {
        {16, 1}, {16, 1}, {16, 1}, {16, 4}, {16, 4}, {16, 4}};
    EXPECT_EQ(sim.state, plainRun(truth));
}

TEST(Session, AStopBitChangesNoFrameAndNeedsNoReplay) {
    HashSimulation sim;
    RollbackSession joiner({1, 0, 0}, sim);
    for (int f = 0; f < 3; ++f) joiner.tick(0);
    // The three frames were played on a guess of no keys. Frame 1 differs from it only by the stop
    // bit, which must not count as a wrong guess but must still be reported as the stop frame.
    const Input remote[] = {0, inputBit::stop, 0};
    ASSERT_TRUE(joiner.receiveInputs(0, remote));
    EXPECT_EQ(joiner.tick(0).replayed, 0);
    EXPECT_EQ(joiner.stopFrame(), 1);
}

TEST(Session, StallsAtTheBarrierAndGoesOnWhenInputsArrive) {
    HashSimulation sim;
    RollbackSession host({0, 2, 0}, sim);
    int advanced = 0;
    // `advanced` counts as 0 or 1, so the sum is the number of ticks that played a frame. The
    // remaining ticks are refused and leave the frame number where it is.
    for (int t = 0; t < 20; ++t) advanced += host.tick(0).advanced;
    EXPECT_EQ(advanced, PredictionLimit);
    EXPECT_EQ(host.frame(), PredictionLimit);
    // Four confirmed frames move the barrier on by four, so the next tick has room.
    const std::vector<Input> remote(4, 0);
    ASSERT_TRUE(host.receiveInputs(0, remote));
    EXPECT_TRUE(host.tick(0).advanced);
    EXPECT_EQ(host.frame(), PredictionLimit + 1);
}

TEST(Session, SendsWhatWasNotAcknowledged) {
    HashSimulation sim;
    RollbackSession host({0, 2, 0}, sim);
    host.tick(inputBit::up);
    // With a delay of 2, the inputs of the first two ticks belong to frames 2 and 3. Frames 0 and
    // 1 are filled with empty inputs, which have to be sent too.
    host.tick(inputBit::down);
    // The two frames of input delay, then the two inputs.
    EXPECT_EQ(host.unackedFrom(), 0);
    EXPECT_EQ(std::vector<Input>(host.unacked(64).begin(), host.unacked(64).end()),
              (std::vector<Input>{0, 0, inputBit::up, inputBit::down}));
    // An acknowledgement names the first frame the other side still lacks. 3 leaves only frame 3
    // to send, 4 would be the highest possible, and 5 is refused.
    EXPECT_TRUE(host.receiveAck(3));
    EXPECT_TRUE(host.receiveAck(1));  // late and older: no harm
    EXPECT_EQ(host.unackedFrom(), 3);
    EXPECT_EQ(host.unacked(64).size(), 1u);
    EXPECT_EQ(host.unacked(0).size(), 0u);
    EXPECT_FALSE(host.receiveAck(5));  // acknowledges inputs never sent
}

TEST(Session, RefusesInputsNoHonestPeerSends) {
    struct Case {
        const char* what;
        int first;
        std::vector<Input> inputs;
    };
    const std::vector<Case> cases = {
        {"a gap before them", 3, {0}},
        {"before the run", -1, {0, 0}},
        {"a bit outside the input", 0, {0x40}},
        {"further ahead than the barrier lets anyone play", 0, std::vector<Input>(PredictionLimit + 7, 0)},
        {"a different history", 0, {inputBit::up}},
    };
    for (const Case& c : cases) {
        HashSimulation sim;
        RollbackSession s({0, 2, 0}, sim);
        // Frame 0 is confirmed as empty first, which gives the gap and the different history
        // something to conflict with.
        const Input earlier[] = {0};
        ASSERT_TRUE(s.receiveInputs(0, earlier));
        EXPECT_FALSE(s.receiveInputs(c.first, c.inputs)) << c.what;
        // Some of these batches begin with or contain inputs that would be acceptable alone. A
        // refusal must take none of them, so the end stays at 1.
        EXPECT_EQ(s.remoteEnd(), 1) << c.what;
    }
}

TEST(Session, TakesTheInputsOfTheOtherMachineAtItsBarrier) {
    // The other machine has every input of ours and has played as far past them as it may: its
    // inputs reach PredictionLimit + inputDelay frames past ours.
    HashSimulation a, b;
    RollbackSession host({0, 2, 0}, a), joiner({1, 2, 0}, b);
    joiner.tick(0);
    ASSERT_TRUE(host.receiveInputs(joiner.unackedFrom(), joiner.unacked(64)));
    while (host.tick(inputBit::up).advanced) {
    }
    ASSERT_EQ(host.localEnd(), joiner.localEnd() + PredictionLimit + 2);
    EXPECT_TRUE(joiner.receiveInputs(host.unackedFrom(), host.unacked(64)));
    EXPECT_EQ(joiner.remoteEnd(), host.localEnd());
}

TEST(Session, ChecksumsOnlyConfirmedFramesAndCatchesADifference) {
    // Two machines over a perfect link, one of which sums its state differently from frame 47.
    HashSimulation a, b;
    RollbackSession host({0, 1, 0}, a), joiner({1, 1, 0}, b);
    for (int t = 0; t < 80; ++t) {
        // At tick 40 the sum of frame 31 has been taken and that of frame 47 has not, so 47 is the
        // first to differ.
        if (t == 40) b.skew = 1;
        // The two inputs change at different periods, so guesses keep going wrong and the sums are
        // taken across real replays.
        host.tick(static_cast<Input>(t % 3));
        joiner.tick(static_cast<Input>(t % 5 == 0 ? inputBit::fire : 0));
        // Each side has played frames the other has not confirmed; checksums of those never go out.
        EXPECT_LT(host.lastChecksumFrame(), host.settled());
        // Both batches are taken before anything is delivered, and the acknowledgements come last:
        // an acknowledgement moves `unackedFrom`, which must still be the frame of the batch's
        // first input when it is passed on.
        const auto toJoiner = host.unacked(64);
        const auto toHost = joiner.unacked(64);
        joiner.receiveInputs(host.unackedFrom(), toJoiner);
        host.receiveInputs(joiner.unackedFrom(), toHost);
        host.receiveAck(joiner.remoteEnd());
        joiner.receiveAck(host.remoteEnd());
        // A negative frame means there is no checksum yet. The latest one is handed over again on
        // later ticks, so receiving it repeatedly must do no harm.
        if (host.lastChecksumFrame() >= 0) joiner.receiveChecksum(host.lastChecksumFrame(), host.lastChecksum());
        if (joiner.lastChecksumFrame() >= 0) host.receiveChecksum(joiner.lastChecksumFrame(), joiner.lastChecksum());
    }
    ASSERT_TRUE(host.desync());
    ASSERT_TRUE(joiner.desync());
    // The sums of later frames differ as well, so this also checks that the first difference is
    // the one kept.
    EXPECT_EQ(host.desync()->frame, 47);
    EXPECT_EQ(joiner.desync()->frame, 47);
    EXPECT_EQ(host.desync()->local, joiner.desync()->remote);
    EXPECT_EQ(host.checksums().at(31), joiner.checksums().at(31));
}

TEST(Session, RewindsToTheStateAfterTheStopFrame) {
    HashSimulation sim;
    RollbackSession host({0, 0, 0}, sim);
    std::vector<std::uint64_t> after;
    for (int f = 0; f < 6; ++f) {
        host.tick(f == 2 ? inputBit::stop : Input{0});
        // after[f] is the state once frame f has been played, so after[2] is the one to return to.
        after.push_back(sim.state);
    }
    EXPECT_FALSE(host.stopFrame());  // not confirmed: the other machine's inputs are missing
    // Empty inputs match what was guessed, so no frame needs replaying and the recorded states
    // remain valid.
    const std::vector<Input> remote(6, 0);
    ASSERT_TRUE(host.receiveInputs(0, remote));
    host.tick(0);
    ASSERT_EQ(host.stopFrame(), 2);
    host.rewindToStop();
    EXPECT_EQ(sim.state, after[2]);
    EXPECT_EQ(host.frame(), 3);
    // Once rewound, the session plays no further frame; going on takes a new run, like the one in
    // the next test.
    EXPECT_FALSE(host.tick(0).advanced);
}

TEST(Session, ARunAfterAPauseStartsAtItsOwnFrame) {
    HashSimulation sim;
    RollbackSession s({1, 2, 500}, sim);
    EXPECT_EQ(s.frame(), 500);
    // The two frames of delay, 500 and 501, are already filled in before the first tick.
    EXPECT_EQ(s.localEnd(), 502);
    const Input old[] = {0};
    EXPECT_FALSE(s.receiveInputs(499, old));
    const std::vector<Input> remote(3, inputBit::right);
    EXPECT_TRUE(s.receiveInputs(500, remote));
    s.tick(0);
    EXPECT_EQ(sim.played.back().frame, 500);
    // This machine is player 1, so the other machine's input arrives as `one`.
    EXPECT_EQ(sim.played.back().one, inputBit::right);
}

}  // namespace
}  // namespace rvx::net
