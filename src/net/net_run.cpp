/*
 * Packs this machine's side of a run into one message and feeds the other machine's message into
 * the session and the time sync. Unacknowledged inputs are sent again, so a later message makes
 * good a lost one.
 */
#include "net/net_run.h"

#include <algorithm>

namespace rvx::net {

Inputs inputsMessage(const NetRun& run) {
    const RollbackSession& s = run.session;
    Inputs m;
    m.matchId = run.terms.matchId;
    m.run = run.terms.run;
    m.firstFrame = s.unackedFrom();
    const auto unacked = s.unacked(MostInputsPerMessage);
    m.inputs.assign(unacked.begin(), unacked.end());
    m.ackFrame = s.remoteEnd();
    m.senderFrame = s.frame();
    // Sent in 256ths of a frame: 1.5 goes out as 384 and takeInputs() divides it back. The clamp
    // keeps the value within 16 bits.
    m.advantage = static_cast<std::int16_t>(std::clamp(run.sync.advantage() * 256, -32000.0, 32000.0));
    m.checksumFrame = s.lastChecksumFrame();
    m.checksum = s.lastChecksum();
    return m;
}

bool takeInputs(NetRun& run, const Inputs& m, double roundTrip) {
    if (m.matchId != run.terms.matchId || m.run != run.terms.run) return false;
    RollbackSession& s = run.session;
    // Both calls run before either result is tested, so refused inputs do not hold back the
    // acknowledgement.
    const bool inputsTaken = s.receiveInputs(m.firstFrame, m.inputs);
    const bool ackTaken = s.receiveAck(m.ackFrame);
    if (!inputsTaken || !ackTaken) {
        ++run.refused;
        return false;
    }
    if (m.checksumFrame >= 0) s.receiveChecksum(m.checksumFrame, m.checksum);
    run.sync.remoteFrameSeen(m.senderFrame, s.frame(), roundTrip, run.terms.framesPerSecond());
    run.sync.remoteAdvantageSeen(m.advantage / 256.0);
    return true;
}

}  // namespace rvx::net
