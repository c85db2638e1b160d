#include "shell/net_flows.h"

#include "sound/confirmed_frames.h"

namespace rvx {
namespace {

// The passes give no play events while the run plays, however it ends.
class NetPlayScope {
public:
    explicit NetPlayScope(SoundRun* sound) : sound_(sound) {
        if (sound_) sound_->setNetPlay(true);
    }
    ~NetPlayScope() {
        if (sound_) sound_->setNetPlay(false);
    }
    NetPlayScope(const NetPlayScope&) = delete;
    NetPlayScope& operator=(const NetPlayScope&) = delete;

private:
    SoundRun* sound_;
};

// Every frame the run plays goes to the confirmed frames; what the session settles is heard.
void hearConfirmedFrames(Game& game, net::NetRun& run, const std::shared_ptr<SoundRun>& sound) {
    auto frames = std::make_shared<sound::ConfirmedFrames>();
    // A run starts from the state before its first frame: the world built, or the stop's state.
    frames->start(run.terms.firstFrame, game);
    run.sim.setFrameWatcher([frames](int frame, const Game& played) { frames->played(frame, played); });
    run.settledWatcher = [frames, sound](int settled) { sound->confirmed(frames->settle(settled)); };
}

}  // namespace

void logLinkPath(net::NetLogWriter& log, const net::NetPeer& peer) {
    if (peer.path().empty()) return;
    log.note("link " + peer.path() + ", round trip " + std::to_string(static_cast<int>(peer.roundTrip() * 1000 + 0.5)) + " ms");
}

net::MatchOutcome playNetRun(Game& game, NetContext& net, std::unique_ptr<net::NetRun>& slot, const net::RunTerms& terms) {
    auto run = std::make_unique<net::NetRun>(game, net.platform, terms);
    run->sim.spoilChecksumsFrom(net.spoilChecksumsFrom);
    if (net.sound) hearConfirmedFrames(game, *run, net.sound);
    net.peer.beginRun(run.get());
    slot = std::move(run);
    net::RunStats stats;
    const NetPlayScope scope(net.sound.get());
    return net::runNetMatch(game, net.platform, net.peer, *slot, net.log, net.desyncReportPath, stats);
}

}  // namespace rvx
