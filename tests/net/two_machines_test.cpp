// Two real programs over the loopback address: a match flown and fired on both through a lossy
// relay, paused, changed and resumed, and heard alike on both; a second joiner after the first
// has left; the refusals of the connect, and a host that goes silent in it; a joiner that dies
// mid-match.
#include "program_output.h"
#include "two_machines.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sstream>

#include "net/link.h"

namespace rvx::test {
namespace {

// Flying all over the room, firing all the while: `segments` holds of 10 to 34 passes, each in
// one of the eight directions, drawn from `seed`.
std::string sweep(const std::array<const char*, 5>& keys, int segments, unsigned seed) {
    const char* const left = keys[0];
    const char* const right = keys[1];
    const char* const up = keys[2];
    const char* const down = keys[3];
    const std::vector<std::vector<const char*>> directions = {{right}, {right, down}, {down}, {left, down},
                                                              {left},  {left, up},    {up},   {right, up}};
    std::string script = std::string("down ") + keys[4] + "\n";
    std::uint32_t state = seed;
    for (int i = 0; i < segments; ++i) {
        state = state * 1664525u + 1013904223u;
        const auto& held = directions[(state >> 24) % directions.size()];
        for (const char* k : held) script += std::string("down ") + k + "\n";
        script += "wait " + std::to_string(10 + (state >> 8) % 25) + "\n";
        for (const char* k : held) script += std::string("up ") + k + "\n";
    }
    return script + "up " + keys[4] + "\n";
}

const std::array<const char*, 5> wasd = {"a", "d", "w", "s", "tab"};
const std::array<const char*, 5> arrows = {"left", "right", "up", "down", "enter"};

// Capture the flag (Left from Deathmatch wraps round) in the small room, first in the list;
// the host stops it. Then Race, "Return to game" (where Escape left the cursor), and the
// joiner stops it; the host leaves, and the joiner hears it at once and ends on Enter.
const std::string HostScript = "until title\npress enter\nuntil menu\nwait 2\npress left\nwait 2\npress enter\n"
                               "until play\n" + sweep(wasd, 14, 1) + "press esc\nuntil menu\nstate stop1.json\n"
                               "wait 2\npress left\nwait 2\npress enter\n"
                               "until play\n" + sweep(wasd, 14, 2) + "until menu\nstate stop2.json\nwait 2\nend\n";
const std::string JoinerScript = "until title\npress enter\n"
                                 "until play\n" + sweep(arrows, 9, 3) + "until netwait\nstate stop1.json\n"
                                 "until play\n" + sweep(arrows, 11, 4) + "press esc\nuntil netwait\nstate stop2.json\n"
                                 "until notice\nwait 2\nstate left.json\npress enter\nwait 10\n";

// The play events of a sound log ("PASS EVENT PLAYER"), as "EVENT PLAYER" lines: the menus' left
// out, since only the host has menus, and the passes, since the machines count theirs apart.
std::vector<std::string> playEvents(const std::string& log) {
    std::vector<std::string> events;
    std::istringstream lines(log);
    long pass = 0;
    std::string event, player;
    while (lines >> pass >> event >> player) {
        if (event != "menu-move" && event != "menu-choose" && event != "saved") events.push_back(event + " " + player);
    }
    return events;
}

// The rollbacks a net log's statistics lines count.
long rollbacksIn(const std::string& log) {
    long rollbacks = 0;
    for (std::size_t at = log.find(" rollbacks "); at != std::string::npos; at = log.find(" rollbacks ", at + 1)) {
        rollbacks += std::atol(log.c_str() + at + 11);
    }
    return rollbacks;
}

TEST_F(TwoMachines, AMatchFlownThroughALossyLinkEndsTheSameOnBoth) {
    const int port = startHost(HostScript, {"--sound-log", "sound.log"});
    ASSERT_GT(port, 0) << host.process->errors();
    UdpRelay relay(port, {0.025, 0.010, 0.02}, {0.025, 0.010, 0.02}, 7);
    startJoiner(relay.port(), JoinerScript, {}, {"--sound-log", "sound.log"});
    EXPECT_EQ(host.process->wait(ProgramSeconds), 0) << host.process->errors();
    EXPECT_EQ(joiner.process->wait(ProgramSeconds), 0) << joiner.process->errors();

    for (const char* stop : {"stop1.json", "stop2.json"}) {
        const std::string h = host.file(stop), j = joiner.file(stop);
        ASSERT_FALSE(matchFields(h).empty()) << stop << ": " << h;
        EXPECT_EQ(matchFields(h), matchFields(j)) << stop;
        EXPECT_EQ(jsonNumber(h, "gameMode"), jsonNumber(j, "gameMode")) << stop;
    }
    EXPECT_EQ(jsonNumber(host.file("stop1.json"), "gameMode"), 3);
    EXPECT_EQ(jsonNumber(host.file("stop2.json"), "gameMode"), 2);
    // Scores in both modes: flags carried home and heats decided, each moving the goal.
    const std::string first = host.file("stop1.json"), second = host.file("stop2.json");
    EXPECT_GT(playerField(first, 0, "score") + playerField(first, 1, "score"), 0);
    EXPECT_GT(playerField(second, 0, "score") + playerField(second, 1, "score"),
              playerField(first, 0, "score") + playerField(first, 1, "score"));
    // Both fired and hit: each helicopter went down, or was hit, at least once.
    for (int p = 0; p < 2; ++p) {
        EXPECT_TRUE(playerField(second, p, "frags") > 0 || playerField(second, 1 - p, "energy") < 72) << "player " << p + 1;
    }

    // The joiner's notice, and both logs replay to the same last confirmed frame.
    EXPECT_NE(joiner.file("left.json").find("\"scene\":\"notice\""), std::string::npos);
    const fs::path replayDir = scratchDir("replays");
    const Output replays[2] = {runCapturing({"--headless", "--net-replay", (host.dir / "net.log").string()}, replayDir),
                               runCapturing({"--headless", "--net-replay", (joiner.dir / "net.log").string()}, replayDir)};
    EXPECT_EQ(replays[0].exitCode, 0) << replays[0].err;
    EXPECT_EQ(replays[1].exitCode, 0) << replays[1].err;
    EXPECT_EQ(replays[0].out.rfind("net replay: frame ", 0), 0u) << replays[0].out;
    EXPECT_EQ(replays[0].out, replays[1].out);
    EXPECT_GT(relay.toHost().dropped + relay.toJoiner().dropped, 0) << "the relay lost nothing";

    // Only confirmed frames sound: frames played on guesses and corrected by rollbacks are heard
    // as confirmed, each once, so both machines hear the same events, both players' shots among them.
    EXPECT_GT(rollbacksIn(host.file("net.log")) + rollbacksIn(joiner.file("net.log")), 0) << "no guess was corrected";
    const std::vector<std::string> heard = playEvents(host.file("sound.log"));
    EXPECT_EQ(heard, playEvents(joiner.file("sound.log")));
    for (const char* shot : {"shot 1", "shot 2"}) {
        EXPECT_NE(std::find(heard.begin(), heard.end(), shot), heard.end()) << shot;
    }
}

// What a joiner that cannot play is told, headless: exit code 4 and the reason naming the host.
TEST_F(TwoMachines, AJoinerThatCannotPlayIsToldWhyAndEndsWithCode4) {
    struct Case {
        const char* what;
        std::vector<std::string> joinerEnvironment;
        std::string message;
    };
    const Case cases[] = {
        {"another protocol", {"RVX_TEST_NET_PROTOCOL=9"},
         "The other player's game speaks net protocol version 1, this one version 9"},
        {"other game data", {"RVX_TEST_NET_DATA_DIFFERS=1"}, "The other player's game data differs"},
    };
    // One host sees both refused and stays in its menu, hosting.
    const int port = startHost("until title\npress enter\nuntil menu\nwait 600\nstate menu.json\nend\n");
    ASSERT_GT(port, 0) << host.process->errors();
    for (const Case& c : cases) {
        startJoiner(port, "until title\npress enter\nuntil netwait\nwait 2000\n", c.joinerEnvironment);
        EXPECT_EQ(joiner.process->wait(ProgramSeconds), 4) << c.what;
        EXPECT_EQ(joiner.process->errors(), "rotorvex: 127.0.0.1:" + std::to_string(port) + ": " + c.message + "\n") << c.what;
    }
    EXPECT_EQ(host.process->wait(ProgramSeconds), 0) << host.process->errors();
    const std::string menu = host.file("menu.json");
    EXPECT_NE(menu.find("\"scene\":\"menu\""), std::string::npos) << menu;
}

TEST_F(TwoMachines, JoiningAPortNobodyListensOnEndsWithCode4) {
    const int port = closedUdpPort();
    startJoiner(port, "until title\npress enter\nuntil netwait\nwait 2000\n");
    EXPECT_EQ(joiner.process->wait(ProgramSeconds), 4);
    const std::string address = "127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(joiner.process->errors(), "rotorvex: " + address + ": No answer from " + address +
                                            " within 10 s (is UDP port " + std::to_string(port) + " open to the host?)\n");
}

// The first joiner plays a match with the host, pauses it and leaves; a second joiner, fresh,
// takes his place and a new game starts with him as with the first.
TEST_F(TwoMachines, ASecondJoinerPlaysANewGameAfterTheFirstHasLeft) {
    const int port = startHost("until title\npress enter\nuntil menu\nwait 2\npress enter\nuntil play\ndown d\ndown tab\nwait 60\n"
                               "up d\nup tab\npress esc\nuntil menu\nwait 420\npress up\nwait 2\npress enter\nuntil play\n"
                               "wait 30\npress esc\nuntil menu\nstate second.json\nwait 2\nend\n");
    ASSERT_GT(port, 0) << host.process->errors();
    startJoiner(port, "until title\npress enter\nuntil play\nuntil netwait\nwait 2\npress esc\nwait 10\n");
    EXPECT_EQ(joiner.process->wait(ProgramSeconds), 0) << joiner.process->errors();
    Machine second{scratchDir("second joiner"), nullptr};
    copyBundledData(second.dir);
    writeFile(second.dir / "script.txt", "until title\npress enter\nuntil play\nstate play.json\nuntil netwait\nwait 10\npress esc\nwait 10\n");
    second.process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"--headless", "--data", ".", "--join", "127.0.0.1:" + std::to_string(port), "--script", "script.txt"},
        second.dir);
    EXPECT_EQ(second.process->wait(ProgramSeconds), 0) << second.process->errors();
    EXPECT_NE(second.file("play.json").find("\"scene\":\"play\""), std::string::npos);
    EXPECT_EQ(host.process->wait(ProgramSeconds), 0) << host.process->errors();
    EXPECT_NE(host.file("second.json").find("\"scene\":\"menu\""), std::string::npos);
}

// A host that takes the connection and then says nothing more (its machine hung before the
// welcome): the joiner has had no answer, the same as from a host that never took it.
TEST_F(TwoMachines, AHostSilentBeforeItsWelcomeIsNoAnswer) {
    std::string error;
    const std::unique_ptr<net::ListeningLink> silent = net::listenOn(0, true, error);
    ASSERT_TRUE(silent) << error;
    const int port = silent->port();
    startJoiner(port, "until title\npress enter\nuntil netwait\nwait 2000\n");
    // Taken at the ENet level, then never looked at again.
    bool taken = false;
    for (int i = 0; i < 2000 && !taken; ++i) {
        std::vector<net::LinkEvent> events;
        silent->poll(events);
        for (const net::LinkEvent& e : events) taken = taken || e.kind == net::LinkEvent::Kind::connected;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(taken) << joiner.process->errors();
    EXPECT_EQ(joiner.process->wait(ProgramSeconds), 4);
    const std::string address = "127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(joiner.process->errors(), "rotorvex: " + address + ": No answer from " + address +
                                            " within 10 s (is UDP port " + std::to_string(port) + " open to the host?)\n");
}

// The joiner dies in the middle of a match: the host says the connection is lost and goes on
// in its main menu as a local game, where "Return to game" plays the match on.
TEST_F(TwoMachines, AJoinerKilledMidMatchLeavesTheHostALocalGame) {
    const int port = startHost(
        "until title\npress enter\nuntil menu\nwait 2\npress enter\nuntil play\nstate play.json\n"
        "until notice\nstate lost.json\nwait 2\npress enter\nuntil menu\nwait 2\npress down\nwait 2\npress enter\n"
        "until play\nwait 5\nstate local.json\nend\n");
    ASSERT_GT(port, 0) << host.process->errors();
    startJoiner(port, "until title\npress enter\nuntil play\ndown left\nwait 100000\n");
    // Some seconds into the match, the joiner goes without a word.
    ASSERT_TRUE(joiner.process->running());
    for (int i = 0; i < 200 && !std::filesystem::exists(host.dir / "play.json"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    joiner.process->kill();
    EXPECT_EQ(host.process->wait(ProgramSeconds), 0) << host.process->errors();
    EXPECT_NE(host.file("lost.json").find("\"scene\":\"notice\""), std::string::npos);
    const std::string local = host.file("local.json");
    EXPECT_NE(local.find("\"scene\":\"play\""), std::string::npos) << local;
    // The match went on where the net match had left it: the joiner's helicopter flew left.
    EXPECT_LT(playerField(local, 1, "px"), playerField(host.file("play.json"), 1, "px"));
}

// One machine sums its states wrong from frame 100 (a test's way to make a desync): both stop at
// the first checksum after it, say so, and write both checksums beside their net logs. A new
// game with the same joiner still starts; then the host quits from its menu, and the joiner hears
// it while the host is still in its credits.
TEST_F(TwoMachines, ADesyncStopsBothAndIsReportedBesideTheLogs) {
    const int port = startHost("until title\npress enter\nuntil menu\nwait 2\npress enter\nuntil play\ndown d\n"
                               "until notice\nstate desync.json\nwait 2\npress enter\n"
                               // A new game with the same joiner, stopped at once; then Quit.
                               "until menu\nwait 2\npress up\nwait 2\npress enter\nuntil play\nwait 30\npress esc\n"
                               "until menu\nstate again.json\nwait 2\npress esc\nuntil credits\nwait 100000\n");
    ASSERT_GT(port, 0) << host.process->errors();
    startJoiner(port,
                "until title\npress enter\nuntil play\ndown left\nuntil notice\nstate desync.json\nwait 2\npress enter\n"
                "until play\nuntil netwait\nuntil notice\nstate left.json\nwait 2\npress enter\nwait 10\n",
                {"RVX_TEST_NET_SPOIL_CHECKSUMS=100"});
    EXPECT_EQ(joiner.process->wait(ProgramSeconds), 0) << joiner.process->errors();
    EXPECT_TRUE(host.process->running()) << "the host left its credits early";
    host.process->kill();
    for (const Machine* m : {&host, &joiner}) {
        EXPECT_NE(m->file("desync.json").find("\"scene\":\"notice\""), std::string::npos) << m->dir;
        const std::string report = m->file("net.log.desync.txt");
        EXPECT_NE(report.find("frame 111\n"), std::string::npos) << report;
        EXPECT_NE(report.find("\nsnapshot\n"), std::string::npos) << report;
    }
    EXPECT_NE(joiner.file("left.json").find("\"scene\":\"notice\""), std::string::npos);
    // The second match was played and stopped (before the spoiled frames).
    EXPECT_NE(host.file("again.json").find("\"scene\":\"menu\""), std::string::npos);
    // Each machine's own checksum is the other's "there".
    const auto line = [](const std::string& report, const std::string& key) {
        const std::size_t at = report.find(key);
        return at == std::string::npos ? std::string() : report.substr(at + key.size(), 16);
    };
    const std::string h = host.file("net.log.desync.txt"), j = joiner.file("net.log.desync.txt");
    EXPECT_FALSE(line(h, "checksum here ").empty());
    EXPECT_EQ(line(h, "checksum here "), line(j, "checksum there "));
    EXPECT_EQ(line(h, "checksum there "), line(j, "checksum here "));
    EXPECT_NE(line(h, "checksum here "), line(h, "checksum there "));
}

}  // namespace
}  // namespace rvx::test
