/*
 * Plays a logged match again from its set-up, feeding in the recorded inputs and comparing the
 * state with the logged checksums on the way. A difference does not end the replay, so the result
 * still carries the checksum of the last state.
 */
#include "net/net_replay.h"

#include <cstdio>

#include "net/net_frame.h"
#include "net/snapshot.h"

namespace rvx::net {

ReplayResult replayMatch(Game& game, NetPlatform& platform, const LoggedMatch& match) {
    ReplayResult result;
    if (!startNetMatch(game, platform, match.setup)) {
        result.built = false;
        return result;
    }
    GameSimulation sim(game, platform, match.setup.startTime, 1 - match.localPlayer);
    std::size_t nextResume = 0;
    const int frames = static_cast<int>(match.inputs.size());
    for (int f = 0; f < frames; ++f) {
        // Resumes are taken in log order, at most one a frame and before that frame is played, so
        // their frames have to rise.
        if (nextResume < match.resumes.size() && match.resumes[nextResume].fromFrame == f) {
            const LoggedResume& r = match.resumes[nextResume++];
            resumeNetMatch(game, r.gameMode, r.settings);
        }
        const auto [one, two] = match.inputs[static_cast<std::size_t>(f)];
        sim.advanceFrame(f, one & FlightBits, two & FlightBits, false);
        auto logged = match.checksums.find(f);
        if (logged != match.checksums.end() && checksumOf(takeSnapshot(game)) != logged->second && !result.differsAt) {
            result.differsAt = f;
        }
    }
    // A log without inputs gives frame -1 and the checksum of the match as built.
    result.lastFrame = frames - 1;
    result.checksum = checksumOf(takeSnapshot(game));
    return result;
}

std::string replayLine(const ReplayResult& result) {
    char text[80];
    std::snprintf(text, sizeof text, "net replay: frame %d checksum %016llx", result.lastFrame,
                  static_cast<unsigned long long>(result.checksum));
    return text;
}

}  // namespace rvx::net
