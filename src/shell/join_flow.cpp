#include <memory>

#include "frontend/credits.h"
#include "net/net_match.h"
#include "net/net_screens.h"
#include "net/snapshot.h"
#include "platform/errors.h"
#include "shell/net_flows.h"
#include "shell/startup.h"
#include "view/screen_wipe.h"

namespace rvx {
namespace {

using namespace net;

// A connection that never came about ends the program with exit code 4: headless at once, in
// the window once the player has read why.
[[noreturn]] void couldNotConnect(Game& game, NetContext& net) {
    const std::string why = endingText(net.peer);
    if (!net.headless) showNotice(game.kit, why);
    throw ProgramEnd{4, "rotorvex: " + net.peer.otherSide() + ": " + why};
}

// The host is gone: the joiner says so until Enter, and its program ends. A connection the host
// refused, or one never answered, ends it as a connection that could not be made.
[[noreturn]] void hostGone(Game& game, NetContext& net) {
    switch (net.peer.ending()) {
        case Ending::left:
        case Ending::lost:
        case Ending::broken:
            break;
        default:
            couldNotConnect(game, net);
    }
    if (!net.peer.everTalked()) couldNotConnect(game, net);
    showNotice(game.kit, endingText(net.peer));
    game.kit.endProgram(0);
}

struct JoinedMatch {
    MatchSetup setup;
    std::unique_ptr<NetRun> run;
    int stopFrame = -1;
};

// The host's set-up: the world built from it, Ready with the start digest, then the host's Start.
std::optional<MatchOutcome> startMatch(Game& game, NetContext& net, JoinedMatch& match, const MatchSetup& setup) {
    net.peer.beginRun(nullptr);
    match = JoinedMatch{};
    match.setup = setup;
    if (!startNetMatch(game, net.platform, setup)) {
        net.peer.send(Ready{setup.matchId, 0});  // a host never offers such a level; it hears the difference
        return std::nullopt;
    }
    net.peer.send(Ready{setup.matchId, startDigest(takeSnapshot(game), game.levels.tileMap, net.peer.dataDigest())});
    bool started = false;
    const bool ok = waitOnScreen(
        game, net.peer, [] { return std::vector<std::string>{"Starting the match"}; },
        [&] {
            while (std::optional<Message> m = net.peer.nextControl()) {
                if (const auto* s = std::get_if<Start>(&*m); s && s->matchId == setup.matchId) started = true;
            }
            return started;
        });
    if (!ok) return std::nullopt;
    if (net.log) net.log->matchStart(setup, 1, net.peer.dataDigest());
    if (net.log) logLinkPath(*net.log, net.peer);
    return playNetRun(game, net, match.run, RunTerms{setup.matchId, 0, 0, setup.inputDelay, setup.speed, setup.startTime, 1});
}

std::optional<MatchOutcome> resumeMatch(Game& game, NetContext& net, JoinedMatch& match, const Resume& resume) {
    // Only the run this machine stopped, from the frame after its stop.
    if (!match.run || resume.matchId != match.setup.matchId || resume.fromFrame != match.stopFrame + 1 ||
        resume.run != match.run->terms.run + 1 || !match.run->stopState) {
        net.peer.refuse(closeWord(closeReason::broken));
        return std::nullopt;
    }
    restoreSnapshot(game, *match.run->stopState);
    resumeNetMatch(game, resume.gameMode, resume.settings);
    if (net.log) net.log->resume(resume.fromFrame, resume.gameMode, resume.settings);
    const RunTerms& last = match.run->terms;
    return playNetRun(game, net, match.run,
                   RunTerms{last.matchId, resume.run, resume.fromFrame, last.inputDelay, speedOf(resume.settings),
                           last.startTime, 1});
}

}  // namespace

void runJoinerGame(Game& game, NetContext& net) {
    // By code the server, the punches and perhaps the relay take some seconds: they run during
    // the start-up and the title, which keep the link serviced at every pass.
    const bool byCode = net.peer.options().code.has_value();
    if (byCode) net.peer.connect();
    startUp(game);
    if (!byCode) net.peer.connect();
    JoinedMatch match;
    bool paused = false;
    for (;;) {
        screenWipe(game.kit);
        const JoinerWait wait = runJoinerWait(game, net.peer, paused);
        if (wait.end == JoinerWait::End::escape) {
            net.peer.leave();
            runCreditsAndExit(game.kit);
        }
        if (wait.end == JoinerWait::End::ended) hostGone(game, net);
        std::optional<MatchOutcome> outcome;
        if (const auto* setup = std::get_if<Setup>(&*wait.message)) {
            screenWipe(game.kit);
            outcome = startMatch(game, net, match, setup->setup);
        } else if (const auto* resume = std::get_if<Resume>(&*wait.message)) {
            // The host plays on at once: no wipe in between.
            outcome = resumeMatch(game, net, match, *resume);
        }
        paused = false;
        if (!net.peer.connected()) hostGone(game, net);
        if (!outcome) continue;
        switch (outcome->end) {
            case MatchOutcome::End::stopped:
                paused = true;
                match.stopFrame = outcome->frame;
                break;
            case MatchOutcome::End::desync:
                showNotice(game.kit, "Out of sync at frame " + std::to_string(outcome->frame));
                break;
            case MatchOutcome::End::left:
            case MatchOutcome::End::lost:
                hostGone(game, net);
        }
    }
}

}  // namespace rvx
