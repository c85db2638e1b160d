/*
 * Draws the waiting and notice screens of online play and holds the player there until something
 * ends the wait. waitOnScreen is the shared loop: each pass it asks done(), then looks at the
 * connection and Escape, then draws lines its caller builds afresh. waitForJoiner and
 * runJoinerWait supply those lines and conditions from NetPeer, whose state changes as the link is
 * serviced.
 */
#include "net/net_screens.h"

#include "view/number_text.h"

namespace rvx::net {
namespace {

constexpr int CentreText = -32768;
constexpr int LineChars = 40;
constexpr int TitleColour = 12, TextColour = 15, HintColour = 9;
constexpr const char* modeNames[] = {"Deathmatch", "Chase", "Race", "Capture the flag"};

const char* onOff(int value) { return value ? "on" : "off"; }

std::vector<std::string> choiceLines(const LobbyChoice& c) {
    // A mode outside 0 to 3 is shown as mode 0, which keeps the index inside modeNames whatever
    // the lobby message held.
    const int mode = c.gameMode >= 0 && c.gameMode < 4 ? c.gameMode : 0;
    return {std::string("Mode: ") + modeNames[mode],
            "Level: " + c.levelName,
            std::string("Collision damage ") + onOff(c.settings.collisionDamage),
            std::string("3D-Acceleration ") + onOff(c.settings.noiseEffect),
            "Frames a second: " + numberText(static_cast<int>(RetraceHz / speedOf(c.settings))),
            "Max ammo: " + numberText(c.settings.maxAmmo)};
}

// One pass of a waiting screen: the menu picture and the lines, the first as a title.
void drawWaitPass(Game& game, const std::vector<std::string>& lines) {
    // The picture is built in layer 1 and copied to layer 0 after the retrace wait, so layer 0
    // does not hold a half-drawn pass.
    Kit& kit = game.kit;
    kit.copyLayer(7, 1);
    // With a one-row title the rows fall at y 40, then 56 (10 for the row, 6 more under the
    // title), then 66.
    int y = 40;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (const std::string& part : wrapLines(lines[i])) {
            const int colour = i == 0 ? TitleColour : part.rfind("Escape", 0) == 0 ? HintColour : TextColour;
            kit.printText(1, part, CentreText, y, colour);
            y += 10;
        }
        if (i == 0) y += 6;
    }
    kit.waitRetrace(1);
    kit.copyLayer(1, 0);
}

}  // namespace

// Fills lines greedily: words of 19 and 20 characters make 40 with their space and share a line,
// while 20 and 20 make 41 and are split.
std::vector<std::string> wrapLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        // A word over 40 characters is cut hard: 95 give rows of 40 and 40, and the last 15 go on
        // as an ordinary word. The line already begun is pushed first to keep the order.
        while (word.size() > static_cast<std::size_t>(LineChars)) {
            if (!line.empty()) lines.push_back(line);
            line.clear();
            lines.push_back(word.substr(0, LineChars));
            word.erase(0, LineChars);
        }
        if (line.empty()) {
            line = word;
        } else if (line.size() + 1 + word.size() <= static_cast<std::size_t>(LineChars)) {
            line += " " + word;
        } else {
            lines.push_back(line);
            line = word;
        }
    }
    // Empty text still gives one empty line, so an empty entry of a waiting screen takes up a
    // blank row.
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

void showNotice(Kit& kit, const std::string& message) {
    kit.clearLayer(0);
    const std::vector<std::string> lines = wrapLines(message);
    // Centres the rows on y 96: three rows start at 81, and the prompt lands at 81 + 30 + 6 = 117.
    int y = 96 - 5 * static_cast<int>(lines.size());
    for (const std::string& line : lines) {
        kit.printText(0, line, CentreText, y, TitleColour);
        y += 10;
    }
    kit.printText(0, "Press Enter", CentreText, y + 6, TextColour);
    kit.waitKey(scancode::enter, Scene::notice);
}

bool waitOnScreen(Game& game, NetPeer& peer, const std::function<std::vector<std::string>()>& lines,
                  const std::function<bool()>& done, bool untilConnectionEnds) {
    Kit& kit = game.kit;
    bool escaping = false;
    for (;;) {
        kit.beginPass(Scene::netWait);
        // Asked first, so a condition that is met wins over Escape or an ended connection in the
        // same pass.
        if (done()) return true;
        if (untilConnectionEnds && !peer.connected() && !peer.connecting()) return false;
        // Left only once Escape is up again, so the screen that follows does not see it held.
        if (kit.keyDown(scancode::escape)) escaping = true;
        else if (escaping) return false;
        drawWaitPass(game, lines());
    }
}

bool waitForJoiner(Game& game, NetPeer& peer) {
    peer.forgetEnding();
    const std::optional<rendezvous::MatchCode> code = peer.matchCode();
    const std::string where = code ? "Match code " + rendezvous::codeText(*code) : "Hosting on UDP port " + std::to_string(peer.listenPort());
    // The last argument is false because a host with nobody connected is neither connected nor
    // connecting; the wait would otherwise end on its first pass.
    return waitOnScreen(
        game, peer,
        [&] {
            return std::vector<std::string>{"Waiting for player 2", where,
                                            peer.connecting() ? "Player 2 is connecting" : "", "",
                                            "Escape: back to the menu"};
        },
        [&] { return peer.connected(); }, false);
}

JoinerWait runJoinerWait(Game& game, NetPeer& peer, bool paused) {
    JoinerWait result;
    const bool seen = waitOnScreen(
        game, peer,
        [&] {
            if (!peer.connected()) return std::vector<std::string>{"Connecting to " + peer.otherSide(), "", "Escape: leave"};
            const std::string path = peer.path().empty() ? "" : ", " + peer.path();
            std::vector<std::string> lines = {
                "Connected to " + peer.otherSide(),
                "Round trip " + numberText(static_cast<int>(peer.roundTrip() * 1000 + 0.5)) + " ms" + path,
                paused ? "The match is paused" : "Waiting for the host to start",
                ""};
            if (peer.lobby()) {
                for (const std::string& line : choiceLines(*peer.lobby())) lines.push_back(line);
            }
            lines.push_back("");
            lines.push_back("Escape: leave");
            return lines;
        },
        [&] {
            // Takes messages off the queue up to the first Setup or Resume. Others ahead of it are
            // discarded; those behind it stay queued for the caller.
            while (std::optional<Message> m = peer.nextControl()) {
                if (std::holds_alternative<Setup>(*m) || std::holds_alternative<Resume>(*m)) {
                    result.message = std::move(m);
                    return true;
                }
            }
            return false;
        });
    // A false result means either Escape or an ended connection; a peer that is still connected or
    // connecting tells that it was Escape.
    if (seen) result.end = JoinerWait::End::message;
    else result.end = peer.connected() || peer.connecting() ? JoinerWait::End::escape : JoinerWait::End::ended;
    return result;
}

void drawPlayNotice(Kit& kit, const std::string& text) {
    kit.fillBox(0, 80, 140, 239, 156, 0);
    kit.printText(0, text, CentreText, 144, TextColour);
}

}  // namespace rvx::net
