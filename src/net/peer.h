// This machine's side of the connection, host or joiner: the connect and its checks (protocol
// version, the data that decides collisions), the lobby the host shows the joiner, the control
// messages the flows wait for, and the inputs of the run in play. It looks at the link at every
// pass of every screen, through the net platform.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/game.h"
#include "net/address.h"
#include "net/link.h"
#include "net/match_setup.h"
#include "net/net_run.h"
#include "rendezvous/match_code.h"

namespace rvx::net {

enum class Role { host, joiner };

// Why the connection to the other machine is over.
enum class Ending {
    none, left, lost, noAnswer, unreachable, version, dataDiffers, busy, broken,
    // Through a match server: it did not answer, did not know the code, or could not relay.
    serverSilent, unknownCode, relayRefused
};

struct PeerOptions {
    Role role = Role::host;
    HostAddress address;  // the joiner's host
    // Through a match server: the server, and the code the joiner asks for.
    std::optional<HostAddress> server;
    std::optional<rendezvous::MatchCode> code;
    // Where a line for the player goes once a connection through the server is up.
    std::function<void(const std::string&)> say;
    bool relayOnly = false;  // for tests: the joiner goes through the relay whatever the NATs
    int inputDelay = -1;  // 0-8 frames, or -1: from the round trip
    // What this side says it is; tests make a machine of another protocol or data set with these.
    std::uint16_t protocol = ProtocolVersion;
    std::uint64_t dataDigestMask = 0;
    std::string program;  // the program's version, for the other side's messages
};

class NetPeer {
public:
    // A host passes the link it listens on; a joiner's link is made by connect().
    NetPeer(Game& game, PeerOptions options, std::unique_ptr<ListeningLink> listening);
    ~NetPeer();
    NetPeer(const NetPeer&) = delete;
    NetPeer& operator=(const NetPeer&) = delete;

    Role role() const { return options_.role; }
    std::uint16_t protocol() const { return options_.protocol; }
    const HostAddress& address() const { return options_.address; }
    const PeerOptions& options() const { return options_; }
    // The other side as the messages name it: the host's address, or the match code.
    std::string otherSide() const;
    // The host through a match server: its code once the server has given one.
    std::optional<rendezvous::MatchCode> matchCode() const;
    // "direct" or "relayed" while connected through a match server; empty otherwise.
    std::string path() const;
    int listenPort() const { return listening_ ? listening_->port() : 0; }

    // The joiner starts its connection; it has 10 s to be answered and welcomed.
    void connect();
    // What arrived since the last pass; called by the net platform at every pass.
    void service();

    bool connected() const { return state_ == State::talking; }
    // Whether this connection ever got past the checks of the connect.
    bool everTalked() const { return everTalked_; }
    // Ends the connection, telling the other side why (a closeWord).
    void refuse(std::uint32_t word) { closeWith(word, Ending::none); }
    // This player is leaving the game: the other hears it now, and nobody is taken in any more.
    void leave();
    bool connecting() const { return state_ == State::connecting || state_ == State::greeting; }
    // Why the last connection ended; none while it lasts. The host forgets it once it has told.
    Ending ending() const { return ending_; }
    void forgetEnding() { ending_ = Ending::none; }
    std::uint16_t otherProtocol() const { return otherProtocol_; }
    double roundTrip() const;

    // The joiner: what the host's menus show now.
    const std::optional<LobbyChoice>& lobby() const { return lobby_; }
    // The host: the input delay of the next match, from the options of both and the round trip.
    int matchInputDelay() const;

    // Setup, Ready, Start, Stopped, Resume and desync reports, for the flows, in arrival order.
    std::optional<Message> nextControl();
    void send(const Message& message);

    // Inputs go to this run from now on; an earlier run is let go. Once this machine has
    // stopped it, the run still answers until the other machine has stopped it too.
    void beginRun(NetRun* run) { run_ = run; }
    NetRun* run() const { return run_; }
    void sendInputs();

    std::uint64_t dataDigest() const;
    long dropped() const { return dropped_; }  // messages that were malformed or out of range
    LinkTraffic traffic() const;
    // The host's line in its main menu.
    std::string statusLine() const;

private:
    enum class State { idle, connecting, greeting, talking, closed };

    Link* link() const;
    void handle(const LinkEvent& event);
    void received(const Message& message);
    void hostConnected(const LinkEvent& event);
    void hello(const Hello& hello);
    void closeWith(std::uint32_t word, Ending ending);
    void endConnection(Ending ending);
    void nowTalking();
    void watchServer();
    void sendLobbyIfChanged();
    double secondsSince(std::chrono::steady_clock::time_point t) const;

    Game& game_;
    PeerOptions options_;
    std::unique_ptr<ListeningLink> listening_;
    std::unique_ptr<Link> joining_;
    State state_ = State::idle;
    int peer_ = -1;  // the link's number for the other machine
    std::chrono::steady_clock::time_point stateSince_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastLinger_{};  // inputs sent on after a stop, once a frame
    Ending ending_ = Ending::none;
    Ending lastRefusal_ = Ending::none;
    std::uint16_t otherProtocol_ = 0;
    int otherInputDelay_ = -1;
    std::optional<LobbyChoice> lobby_;
    std::optional<LobbyChoice> lobbySent_;
    std::deque<Message> control_;
    NetRun* run_ = nullptr;
    long dropped_ = 0;
    bool everTalked_ = false;
    bool leaving_ = false;
};

// What the flows show for an ending: "The other player has left", "Connection lost", ...
std::string endingText(const NetPeer& peer);

}  // namespace rvx::net
