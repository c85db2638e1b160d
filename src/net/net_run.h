// One run of a net match, from its start or from a pause to the next stop: the frames on the
// Game, the rollback session and the time sync, and what the two machines say about it.
#pragma once

#include <cstdint>

#include <functional>
#include <optional>

#include "net/net_frame.h"
#include "net/protocol.h"
#include "net/session.h"
#include "net/time_sync.h"

namespace rvx::net {

struct RunTerms {
    std::uint32_t matchId = 0;
    std::uint16_t run = 0;
    int firstFrame = 0;
    int inputDelay = 0;
    int speed = 1;  // retraces a frame
    double startTime = 0;
    int localPlayer = 0;
    double framesPerSecond() const { return RetraceHz / speed; }
};

struct NetRun {
    NetRun(Game& game, NetPlatform& platform, const RunTerms& runTerms)
        : terms(runTerms),
          sim(game, platform, runTerms.startTime, 1 - runTerms.localPlayer),
          session({runTerms.localPlayer, runTerms.inputDelay, runTerms.firstFrame}, sim) {}

    RunTerms terms;
    GameSimulation sim;
    RollbackSession session;
    TimeSync sync;
    bool otherStopped = false;             // the other machine has stopped this run too
    std::optional<DesyncReport> otherDesync;  // the other machine found the checksums differ
    long refused = 0;                       // inputs the session would not take
    // The state after the stop frame, as both machines hold it. The screens between a stop and
    // the resume draw random numbers and turn the rotor picture; the resume starts from this.
    std::optional<Snapshot> stopState;
    // Called after every tick with the session's settled(): frames before it are final.
    std::function<void(int settled)> settledWatcher;
};

// This machine's inputs message: every unacknowledged input, the acknowledgement, its frame and
// advantage, and its latest confirmed checksum.
Inputs inputsMessage(const NetRun& run);

// Takes an inputs message of the other machine; false when it belongs to another run or the
// session refused it.
bool takeInputs(NetRun& run, const Inputs& message, double roundTrip);

}  // namespace rvx::net
