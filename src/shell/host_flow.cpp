#include <memory>

#include "frontend/backdrop.h"
#include "frontend/main_menu.h"
#include "frontend/menu_frame.h"
#include "levels/world_build.h"
#include "match/ammo.h"
#include "match/play_loop.h"
#include "net/net_match.h"
#include "net/net_screens.h"
#include "net/snapshot.h"
#include "shell/net_flows.h"
#include "shell/program_flow.h"
#include "shell/startup.h"
#include "view/screen_wipe.h"

namespace rvx {
namespace {

using namespace net;

// The net match of this session with the joiner now connected.
struct HostedMatch {
    MatchSetup setup;
    std::unique_ptr<NetRun> run;
    bool resumable = false;  // stopped on both, and the same joiner still here
    int stopFrame = -1;
};

// Waits until the joiner has stopped the last run as well; false when it went meanwhile.
bool joinerStopped(Game& game, NetContext& net, HostedMatch& match) {
    if (!match.run || match.run->otherStopped) return true;
    return waitOnScreen(game, net.peer, [] { return std::vector<std::string>{"Waiting for player 2"}; },
                        [&] { return match.run->otherStopped; });
}

// A waiting-screen pass until the joiner answers the set-up with its start; true when its start
// is the host's.
bool joinerReady(Game& game, NetContext& net, const MatchSetup& setup) {
    std::optional<Ready> ready;
    const bool answered = waitOnScreen(
        game, net.peer, [] { return std::vector<std::string>{"Starting the match"}; },
        [&] {
            while (std::optional<Message> m = net.peer.nextControl()) {
                if (const auto* r = std::get_if<Ready>(&*m); r && r->matchId == setup.matchId) ready = *r;
            }
            return ready.has_value();
        });
    if (!answered) return false;
    const std::uint64_t mine = startDigest(takeSnapshot(game), game.levels.tileMap, net.peer.dataDigest());
    return ready->startDigest == mine;
}

std::optional<MatchOutcome> startMatch(Game& game, NetContext& net, HostedMatch& match, std::uint32_t matchId,
                                       const TileMap& grid) {
    if (!joinerStopped(game, net, match)) return std::nullopt;
    const FrontEndState& fe = game.frontEnd;
    MatchSetup setup;
    setup.matchId = matchId;
    setup.gameMode = fe.gameMode;
    setup.settings = fe.settings;
    const auto& entry = game.levels.directory.at(static_cast<std::size_t>(game.levels.selectedLevel));
    setup.levelName = entry.name;
    setup.levelFile = entry.fileName;
    setup.randomState = game.kit.random().state();
    setup.startTime = net.platform.timeOfDay();
    setup.inputDelay = net.peer.matchInputDelay();
    setup.speed = speedOf(fe.settings);
    setup.tiles = grid;
    net.peer.beginRun(nullptr);
    match = HostedMatch{};
    startNetMatch(game, net.platform, setup);
    match.setup = setup;
    net.peer.send(Setup{setup});
    if (!joinerReady(game, net, setup)) {
        if (net.peer.connected()) {
            // Both built their worlds from the same set-up and still differ: they cannot play.
            net.peer.refuse(closeWord(closeReason::dataDiffers));
            showNotice(game.kit, "The other player's game data differs");
        }
        return std::nullopt;
    }
    net.peer.send(Start{setup.matchId});
    if (net.log) net.log->matchStart(setup, 0, net.peer.dataDigest());
    if (net.log) logLinkPath(*net.log, net.peer);
    return playNetRun(game, net, match.run, RunTerms{setup.matchId, 0, 0, setup.inputDelay, setup.speed, setup.startTime, 0});
}

std::optional<MatchOutcome> resumeMatch(Game& game, NetContext& net, HostedMatch& match) {
    if (!joinerStopped(game, net, match)) return std::nullopt;
    const FrontEndState& fe = game.frontEnd;
    const RunTerms last = match.run->terms;
    const auto nextRun = static_cast<std::uint16_t>(last.run + 1);
    const int from = match.stopFrame + 1;
    restoreSnapshot(game, *match.run->stopState);
    resumeNetMatch(game, fe.gameMode, fe.settings);
    net.peer.send(Resume{last.matchId, nextRun, from, fe.gameMode, fe.settings});
    if (net.log) net.log->resume(from, fe.gameMode, fe.settings);
    return playNetRun(game, net, match.run,
                   RunTerms{last.matchId, nextRun, from, last.inputDelay, speedOf(fe.settings), last.startTime, 0});
}

// What the host sees after a run, and where it goes on.
void afterRun(Game& game, NetContext& net, HostedMatch& match, const MatchOutcome& outcome) {
    match.resumable = false;
    switch (outcome.end) {
        case MatchOutcome::End::stopped:
            match.resumable = true;
            match.stopFrame = outcome.frame;
            game.frontEnd.menuCursor = 1;  // "Return to game", as Escape leaves a local match
            return;
        case MatchOutcome::End::desync:
            // Both machines have ended the run; it cannot be resumed.
            showNotice(game.kit, "Out of sync at frame " + std::to_string(outcome.frame));
            net.peer.beginRun(nullptr);
            match = HostedMatch{};
            return;
        case MatchOutcome::End::left:
        case MatchOutcome::End::lost:
            // The match goes on as a local game: "Return to game" plays it on with both players here.
            showNotice(game.kit, endingText(net.peer));
            net.peer.beginRun(nullptr);
            match = HostedMatch{};
            return;
    }
}

}  // namespace

void runHostGame(Game& game, NetContext& net) {
    startUp(game);
    HostedMatch match;
    std::uint32_t matchIds = 0;
    for (;;) {
        resetBackdrop(game);
        screenWipe(game.kit);
        runMainMenu(game);
        screenWipe(game.kit);
        if (!net.peer.connected() && match.run) {
            net.peer.beginRun(nullptr);
            match = HostedMatch{};
        }
        std::optional<MatchOutcome> outcome;
        if (game.frontEnd.menuResult == 0) {
            if (!net.peer.connected() && !waitForJoiner(game, net.peer)) continue;
            const TileMap grid = gridOfSelectedLevel(game);
            if (!hasEmptyCell(grid)) {
                refuseLevel(game);
                continue;
            }
            outcome = startMatch(game, net, match, ++matchIds, grid);
        } else if (net.peer.connected()) {
            // "Return to game" with the joiner: the match the two of them paused, if there is one.
            if (!match.resumable) {
                waitEnterRelease(game, Scene::menu);
                continue;
            }
            outcome = resumeMatch(game, net, match);
        } else {
            setLastAmmoSlot(game, false);
            runPlayLoop(game);
            continue;
        }
        if (outcome) {
            afterRun(game, net, match, *outcome);
        } else if (!net.peer.connected() && net.peer.ending() != Ending::none) {
            showNotice(game.kit, endingText(net.peer));
        }
    }
}

}  // namespace rvx
