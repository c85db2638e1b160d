/*
 * Runs a net match pass by pass until something ends it, gathering statistics and feeding the log
 * on the way. Each pass reads the keys, ticks the session, logs what has settled, looks for a
 * desync, sends inputs, looks for a stop and then sleeps until the next frame is due. That order
 * matters: the log has to hold the settled inputs before a desync or stop line follows them. Each
 * way out goes through one closing step that completes the statistics.
 */
#include "net/net_match.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "net/net_input.h"
#include "net/net_screens.h"
#include "platform/os.h"

namespace rvx::net {
namespace {

// A stall shorter than this goes unremarked; a longer one says why the match holds.
constexpr double StallNoticeSeconds = 0.25;
// Further behind the pace than this (the window was held, the machine was busy), the loop takes
// up the pace from now rather than play the lost time in a burst.
constexpr double MostLag = 0.25;

// Only differences between two of these readings mean anything. They measure stalls and the run's
// length, while the pace runs on platform.now(), so the two must not be mixed.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The inputs of every frame confirmed since the last call, and the checksums among them.
void logSettled(const NetRun& run, NetLogWriter* log, int& logged) {
    // logged is the next frame to write and belongs to the caller, so each settled frame is
    // written once. It moves on even without a log.
    const RollbackSession& s = run.session;
    for (; logged < s.settled(); ++logged) {
        if (!log) continue;
        log->input(s.inputOf(0, logged), s.inputOf(1, logged));
        auto sum = s.checksums().find(logged);
        if (sum != s.checksums().end()) log->checksum(logged, sum->second);
    }
}

void writeDesyncReport(const std::string& path, const NetRun& run, const Desync& d) {
    // The simulation keeps only its latest summed snapshots, so there may be none for this frame;
    // the report then holds the checksums alone.
    const Snapshot* snapshot = run.sim.summedSnapshot(d.frame);
    std::ofstream out(os::pathOf(path), std::ios::binary | std::ios::trunc);
    out << desyncReportText(d, snapshot ? snapshotBytes(*snapshot) : std::vector<std::uint8_t>{});
}

}  // namespace

std::string statsText(const RunStats& s) {
    std::ostringstream out;
    std::vector<int> c = s.corrections;
    std::sort(c.begin(), c.end());
    // Takes the sorted value at the rounded-down index: of 5 corrections, p90 is index 3 (0.9 * 4
    // = 3.6). Without corrections it gives 0.
    const auto at = [&](double q) { return c.empty() ? 0 : c[static_cast<std::size_t>(q * static_cast<double>(c.size() - 1))]; };
    out << "stats frames " << s.frames << " seconds " << s.seconds << " stalls " << s.stalls << " longest-stall-ms "
        << static_cast<int>(s.longestStall * 1000) << " rollbacks " << s.rollbacks << " replayed " << s.replayed
        << " deepest " << s.deepest << " depths";
    for (int n : s.depths) out << ' ' << n;
    out << " corrections-px median " << at(0.5) << " p90 " << at(0.9) << " p99 " << at(0.99) << " max "
        << (c.empty() ? 0 : c.back()) << " bytes-sent " << s.trafficAtEnd.bytesSent - s.trafficAtStart.bytesSent
        << " bytes-received " << s.trafficAtEnd.bytesReceived - s.trafficAtStart.bytesReceived << " packets-sent "
        << s.trafficAtEnd.packetsSent - s.trafficAtStart.packetsSent << " packets-received "
        << s.trafficAtEnd.packetsReceived - s.trafficAtStart.packetsReceived << " dropped " << s.dropped;
    std::vector<int> r = s.roundTripsMs;
    std::sort(r.begin(), r.end());
    // Round trips are sampled every 70 frames, so a shorter run has none and leaves these words
    // out.
    if (!r.empty()) out << " round-trip-ms-median " << r[r.size() / 2] << " round-trip-ms-max " << r.back();
    return out.str();
}

MatchOutcome runNetMatch(Game& game, NetPlatform& platform, NetPeer& peer, NetRun& run, NetLogWriter* log,
                         const std::string& reportPath, RunStats& stats) {
    Kit& kit = game.kit;
    peer.beginRun(&run);
    stats.trafficAtStart = peer.traffic();
    // The peer's counts may already stand above zero here, so the run's share is the difference
    // from this start.
    const long droppedAtStart = peer.dropped();
    const double started = steadySeconds();
    double lastAdvance = started;
    // Seconds a frame: at about 70 retraces a second, speed 2 gives roughly 28.5 ms.
    const double period = run.terms.speed / RetraceHz;
    double next = platform.now();
    // Frames the session had already settled before this call are not logged again.
    int logged = run.session.settled();
    const auto finish = [&](MatchOutcome outcome) {
        stats.trafficAtEnd = peer.traffic();
        stats.seconds = steadySeconds() - started;
        stats.dropped = peer.dropped() - droppedAtStart;
        if (log) {
            log->note(statsText(stats));
            log->flush();
        }
        return outcome;
    };
    for (;;) {
        kit.beginPass(Scene::play);  // the keys, and through the net platform what has arrived
        if (!peer.connected()) return finish({peer.ending() == Ending::left ? MatchOutcome::End::left : MatchOutcome::End::lost});
        const TickResult r = run.session.tick(localInput(kit.keys()));
        const double now = steadySeconds();
        if (r.advanced) {
            ++stats.frames;
            lastAdvance = now;
            if (stats.frames % 70 == 0) stats.roundTripsMs.push_back(static_cast<int>(peer.roundTrip() * 1000 + 0.5));
        } else if (!run.session.stopFrame()) {
            ++stats.stalls;
            stats.longestStall = std::max(stats.longestStall, now - lastAdvance);
        }
        if (r.replayed > 0) {
            ++stats.rollbacks;
            stats.replayed += r.replayed;
            stats.deepest = std::max(stats.deepest, r.replayed);
            // The cap keeps the index inside depths, which has PredictionLimit + 1 entries.
            ++stats.depths[static_cast<std::size_t>(std::min(r.replayed, PredictionLimit))];
            // This must be read before another tick, whose rollback could overwrite it.
            stats.corrections.push_back(run.sim.lastCorrection());
        }
        logSettled(run, log, logged);
        if (run.settledWatcher) run.settledWatcher(run.session.settled());
        std::optional<Desync> desync = run.session.desync();
        if (!desync && run.otherDesync) {
            // The other machine compared first: its report names the frame and its checksum.
            const auto mine = run.session.checksums().find(run.otherDesync->frame);
            // A checksum of 0 stands in when this session has none for that frame.
            desync = Desync{run.otherDesync->frame, mine == run.session.checksums().end() ? 0 : mine->second,
                            run.otherDesync->checksum};
        }
        if (desync) {
            // Sent only if the other machine has not reported already, so a report is not answered
            // with another.
            if (!run.otherDesync) peer.send(DesyncReport{run.terms.matchId, desync->frame, desync->local});
            if (log) log->desync(*desync);
            writeDesyncReport(reportPath, run, *desync);
            return finish({MatchOutcome::End::desync, desync->frame});
        }
        // Comes before the stop check, so the pass that ends the run still sends its inputs.
        peer.sendInputs();
        if (std::optional<int> stop = run.session.stopFrame()) {
            // Frames may have been played past the stop on guessed inputs. The rewind has to
            // precede the snapshot, or stopState would include them.
            run.session.rewindToStop();
            run.stopState = takeSnapshot(game);
            if (log) log->stop(*stop);
            peer.send(Stopped{run.terms.matchId, run.terms.run, *stop});
            return finish({MatchOutcome::End::stopped, *stop});
        }
        if (now - lastAdvance > StallNoticeSeconds) drawPlayNotice(kit, "Waiting for the other player");
        // Adding to the planned time, not to the present one, keeps small delays in waking from
        // piling up.
        next += period * run.sync.stretch();
        const double at = platform.now();
        // If next is 10.0 and the clock says 10.1, the plan stands and later frames make up the
        // time; at 10.3 the pace restarts from 10.3.
        if (next < at - MostLag) next = at;
        platform.sleepUntil(next);
    }
}

}  // namespace rvx::net
