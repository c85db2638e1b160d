// The play loop of a net match, in place of the local one: one pass a tick, the local keys into
// the session, the frames it plays (a rollback's re-simulations included), the inputs to the
// other machine, and the pace, stretched a little on the machine that is ahead.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "net/net_log.h"
#include "net/net_platform.h"
#include "net/net_run.h"
#include "net/peer.h"

namespace rvx::net {

struct MatchOutcome {
    enum class End { stopped, left, lost, desync } end = End::stopped;
    int frame = -1;  // the stop frame, or the frame whose checksums differ
};

// How a run went, for the net log and the benchmarks.
struct RunStats {
    int frames = 0;          // frames played anew
    int stalls = 0;          // ticks held at the barrier
    double longestStall = 0; // seconds without a new frame
    int rollbacks = 0;
    long replayed = 0;       // frames re-simulated in all
    int deepest = 0;
    std::vector<int> depths = std::vector<int>(PredictionLimit + 1, 0);
    std::vector<int> corrections;  // how far the other helicopter jumped, in pixels, per rollback
    std::vector<int> roundTripsMs; // the link's round trip, once every 70 frames
    LinkTraffic trafficAtStart, trafficAtEnd;
    double seconds = 0;
    long dropped = 0;
};

std::string statsText(const RunStats& stats);

// Plays the run until it stops (Escape on either machine, the state of its last confirmed frame
// loaded on both), the other player leaves or the connection is lost, or the checksums differ.
// Confirmed inputs and checksums go to the log; a desync report is written to reportPath.
MatchOutcome runNetMatch(Game& game, NetPlatform& platform, NetPeer& peer, NetRun& run, NetLogWriter* log,
                         const std::string& reportPath, RunStats& stats);

}  // namespace rvx::net
