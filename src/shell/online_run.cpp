#include "shell/online_run.h"

#include <cstdlib>
#include <iostream>

#include "net/address.h"
#include "net/net_log.h"
#include "net/net_platform.h"
#include "net/rendezvous_client.h"
#include "platform/errors.h"
#include "platform/os.h"
#include "rendezvous/match_code.h"
#include "shell/data_folder.h"
#include "shell/local_run.h"
#include "shell/net_flows.h"
#include "shell/server_setting.h"

namespace rvx {
namespace {

namespace fs = std::filesystem;

// For tests only: a machine that speaks another protocol version, or has other game data, or
// sums its states wrong from a frame on; a host that listens on the loopback address alone; a
// joiner that goes through the match server's relay however near the host is.
std::uint16_t protocolForTests() {
    const char* faked = std::getenv("RVX_TEST_NET_PROTOCOL");
    return faked && *faked ? static_cast<std::uint16_t>(std::strtoul(faked, nullptr, 10)) : net::ProtocolVersion;
}
bool testFlag(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The match server of --server, or of the settings when it names none.
std::optional<net::HostAddress> matchServerOf(const CommandLine& line, const fs::path& dataDir) {
    if (!line.viaServer && line.joinCode.empty()) return std::nullopt;
    std::string text = line.serverAddress;
    if (text.empty()) {
        std::string error;
        const std::optional<std::string> setting = readDefaultServer(dataDir / ServerSettingFile, error);
        if (!error.empty()) throw ProgramEnd{2, "rotorvex: " + error};
        if (!setting) {
            throw ProgramEnd{2, std::string("rotorvex: no match server is set: name one with --server HOST[:PORT], or put a line "
                                            "'server HOST[:PORT]' in ") + ServerSettingFile + " in the data folder"};
        }
        text = *setting;
    }
    std::string error;
    return net::parseServerAddress(text, error);
}

std::string serverFailureText(net::ServerFailure failure) {
    switch (failure) {
        case net::ServerFailure::serverFull: return "the match server is full; try again later";
        case net::ServerFailure::tooMany: return "the match server holds as many codes from this address as it takes";
        default: return "no answer within 5 s";
    }
}

// The host through a match server: its code before anything else, or why there is none.
std::unique_ptr<net::ListeningLink> registerWithServer(const CommandLine& line, const net::HostAddress& server, std::uint16_t protocol,
                                                      Platform& platform) {
    std::string error;
    std::unique_ptr<net::ListeningLink> link = net::hostThroughServer(line.hostPort, server, protocol, error);
    if (!link) throw ProgramEnd{4, "rotorvex: " + error};
    std::vector<net::LinkEvent> events;
    for (;;) {
        link->poll(events);
        const net::RendezvousClient& client = *link->matchServer();
        if (client.code()) break;
        if (client.failure() != net::ServerFailure::none) {
            throw ProgramEnd{4, "rotorvex: match server " + server.text() + ": " + serverFailureText(client.failure())};
        }
        // Through the platform: a page's link hears only in the browser's turns.
        platform.sleepUntil(platform.now() + 0.005);
    }
    // A page has no UDP port of its own: its datagrams go through the server's WebSocket.
    if (link->port() != 0) std::cerr << "rotorvex: hosting on UDP port " << link->port() << std::endl;
    std::cerr << "rotorvex: match code " << rendezvous::codeText(*link->matchServer()->code()) << std::endl;
    return link;
}

// A run with --host or --join: the game behind the net platform, which looks at the link at
// every pass, and the host's or the joiner's cycle.
}  // namespace

void playOnline(const CommandLine& line, const fs::path& startDir, const fs::path& dataDir, Game** game, Platform& platform,
                std::shared_ptr<SoundRun> sound, const OnlineWatchers& watchers) {
    net::NetPlatform netPlatform(platform);
    enterDataFolder(dataDir);
    const std::optional<net::HostAddress> server = matchServerOf(line, dataDir);
    std::unique_ptr<net::ListeningLink> listening;
    if (line.host && server) {
        listening = registerWithServer(line, *server, protocolForTests(), platform);
    } else if (line.host) {
        std::string error;
        listening = net::listenOn(line.hostPort, testFlag("RVX_TEST_NET_LOOPBACK"), error);
        if (!listening) throw ProgramEnd{4, "rotorvex: " + error};
        std::cerr << "rotorvex: hosting on UDP port " << listening->port() << std::endl;
    }
    std::unique_ptr<net::NetLogWriter> log;
    if (!line.netLogPath.empty()) {
        log = std::make_unique<net::NetLogWriter>(os::textOf(absoluteFrom(startDir, line.netLogPath)));
        if (!log->ok()) throw ProgramEnd{1, "rotorvex: cannot write the net log " + line.netLogPath};
    }
    auto owned = std::make_unique<Game>(netPlatform);
    *game = owned.get();
    net::PeerOptions options;
    options.role = line.host ? net::Role::host : net::Role::joiner;
    if (!line.joinAddress.empty()) {
        std::string error;
        options.address = *net::parseHostAddress(line.joinAddress, error);
    }
    options.server = server;
    if (!line.joinCode.empty()) options.code = rendezvous::parseCode(line.joinCode);
    options.say = [](const std::string& text) { std::cerr << "rotorvex: " << text << std::endl; };
    options.inputDelay = line.inputDelay;
    options.protocol = protocolForTests();
    options.dataDigestMask = testFlag("RVX_TEST_NET_DATA_DIFFERS") ? 1 : 0;
    options.relayOnly = testFlag("RVX_TEST_NET_RELAY_ONLY");
    options.program = RVX_VERSION;
    net::NetPeer peer(**game, options, std::move(listening));
    netPlatform.setService([&peer, &netPlatform, game, host = line.host, &watchers] {
        peer.service();
        // Quit in the menu, Escape on the waiting screen, the credits: this player has left.
        if (netPlatform.scene() == Scene::credits || netPlatform.scene() == Scene::farewell) peer.leave();
        if (host) (*game)->frontEnd.statusLine = peer.statusLine();
        if (watchers.peerWatcher) watchers.peerWatcher(peer);
    });
    NetContext context{netPlatform, peer, log.get(),
                       log ? log->path() + ".desync.txt" : os::textOf(dataDir / "net-desync.txt"), line.headless};
    context.sound = std::move(sound);
    if (const char* spoil = std::getenv("RVX_TEST_NET_SPOIL_CHECKSUMS"); spoil && *spoil) {
        context.spoilChecksumsFrom = std::atoi(spoil);
    }
    if (line.host) runHostGame(**game, context);
    runJoinerGame(**game, context);
}


}  // namespace rvx
