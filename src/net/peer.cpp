/*
 * Runs one connection to the other machine as a small state machine, driven by service() on every
 * pass. Link events go through handle(): a connect leads to greeting, the Hello and Welcome
 * exchange leads to talking, and from then on messages feed the lobby, the current run or the
 * control queue. Every way out passes through endConnection(), which makes a host idle and ready
 * for another joiner, and a joiner closed. peer_ is the link's number for the other side and -1
 * when there is none; sending and round trips depend on it.
 */
#include "net/peer.h"

#include <algorithm>

#include "net/rendezvous_client.h"
#include "net/snapshot.h"

namespace rvx::net {
namespace {

// The joiner's patience with a host that does not answer or welcome it; the host's with a
// joiner that connects and says nothing.
constexpr double ConnectSeconds = 10;

// Compared field by field: a setting left out here would not reach the joiner when it alone
// changes, since sendLobbyIfChanged() relies on this.
bool sameSettings(const Settings& a, const Settings& b) {
    return a.collisionDamage == b.collisionDamage && a.noiseEffect == b.noiseEffect && a.waitVBlank == b.waitVBlank &&
           a.vblankCount == b.vblankCount && a.maxAmmo == b.maxAmmo;
}

bool sameChoice(const LobbyChoice& a, const LobbyChoice& b) {
    return a.gameMode == b.gameMode && sameSettings(a.settings, b.settings) && a.levelName == b.levelName;
}

// The input delay for a round trip: enough that a key's frame is seldom played on a guess.
int autoInputDelay(double roundTrip) {
    // The limits differ in kind: exactly 60 ms already gives 2, while exactly 160 ms still gives 2
    // and exactly 240 ms still gives 3.
    if (roundTrip < 0.060) return 1;
    if (roundTrip <= 0.160) return 2;
    if (roundTrip <= 0.240) return 3;
    return 4;
}

// A reason not listed here counts as a lost connection.
Ending endingOf(std::uint32_t word) {
    switch (reasonOf(word)) {
        case closeReason::left: return Ending::left;
        case closeReason::version: return Ending::version;
        case closeReason::dataDiffers: return Ending::dataDiffers;
        case closeReason::busy: return Ending::busy;
        case closeReason::broken: return Ending::broken;
        default: return Ending::lost;
    }
}

}  // namespace

NetPeer::NetPeer(Game& game, PeerOptions options, std::unique_ptr<ListeningLink> listening)
    : game_(game), options_(std::move(options)), listening_(std::move(listening)) {}

NetPeer::~NetPeer() = default;

// A host has its listening link for life. A joiner has none before connect() or after a failed
// attempt, so callers must expect null.
Link* NetPeer::link() const {
    if (listening_) return listening_.get();
    return joining_.get();
}

double NetPeer::secondsSince(std::chrono::steady_clock::time_point t) const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Goes through the match server only when both a code and a server are given, otherwise straight
// to the address. Failure to make a link is reported through ending(), not to the caller.
void NetPeer::connect() {
    std::string error;
    joining_ = options_.code && options_.server ? joinThroughServer(*options_.server, *options_.code, options_.protocol, options_.relayOnly, error)
                                                : connectTo(options_.address.host, options_.address.port, options_.protocol, error);
    // The joiner's 10 seconds start here and are not restarted when the link connects, so they
    // cover both the answer and the Welcome.
    stateSince_ = std::chrono::steady_clock::now();
    if (!joining_) {
        state_ = State::closed;
        ending_ = Ending::unreachable;
        return;
    }
    state_ = State::connecting;
}

// Events are handled before the timeouts are checked, so a Welcome that arrived in this pass still
// counts. The lobby and the lingering inputs come last, and only for a connection that is talking.
void NetPeer::service() {
    Link* l = link();
    if (!l) return;
    std::vector<LinkEvent> events;
    l->poll(events);
    for (const LinkEvent& e : events) handle(e);
    watchServer();
    if (connecting() && options_.role == Role::joiner && secondsSince(stateSince_) > ConnectSeconds) {
        endConnection(Ending::noAnswer);
        // Without its link the joiner's later service() calls return at once, and a late answer
        // cannot revive the attempt.
        joining_.reset();
    }
    if (state_ == State::greeting && options_.role == Role::host && secondsSince(stateSince_) > ConnectSeconds) {
        closeWith(closeWord(closeReason::broken), Ending::broken);
    }
    if (!connected()) return;
    if (options_.role == Role::host) sendLobbyIfChanged();
    // A run this machine has stopped still answers until the other machine has stopped it too,
    // so that it can confirm the same last frame.
    if (run_ && run_->session.stopFrame() && !run_->otherStopped && secondsSince(lastLinger_) >= 1 / RetraceHz) {
        // Limits the repeats to one per retrace, however often service() is called.
        lastLinger_ = std::chrono::steady_clock::now();
        sendInputs();
    }
}

// The joiner hears from its side of the server why the host cannot be reached; the host tells
// the server whether it has a second player.
void NetPeer::watchServer() {
    Link* l = link();
    const RendezvousClient* server = l ? l->matchServer() : nullptr;
    if (!server) return;
    if (options_.role == Role::host) {
        // Derived from the state on every pass, so the server hears that the host is free again
        // once a connection has ended.
        l->setBusy(state_ == State::greeting || state_ == State::talking);
        return;
    }
    // Server failures matter only while connecting; a connection that is already talking is left
    // alone.
    if (!connecting()) return;
    switch (server->failure()) {
        case ServerFailure::none: return;
        case ServerFailure::unknownCode: endConnection(Ending::unknownCode); break;
        case ServerFailure::version:
            // Clamped, not cut to 16 bits: 70000 becomes 65535, where a plain cast would show
            // 4464.
            otherProtocol_ = static_cast<std::uint16_t>(std::min<std::uint32_t>(server->hostVersion(), 0xFFFF));
            endConnection(Ending::version);
            break;
        case ServerFailure::matchFull: endConnection(Ending::busy); break;
        case ServerFailure::relayRefused:
        case ServerFailure::serverFull:
        case ServerFailure::tooMany: endConnection(Ending::relayRefused); break;
        case ServerFailure::silent: endConnection(Ending::serverSilent); break;
    }
    // Reached for every failure except none. The link goes last because the failure and the host's
    // version are read through it.
    joining_.reset();
}

// everTalked_ stays set after the connection ends. The line for the player is given only through a
// match server, as path() is empty otherwise.
void NetPeer::nowTalking() {
    state_ = State::talking;
    everTalked_ = true;
    if (options_.say && !path().empty()) {
        options_.say("connected " + path() + ", round trip " + std::to_string(static_cast<int>(roundTrip() * 1000 + 0.5)) + " ms");
    }
}

std::string NetPeer::path() const {
    Link* l = link();
    if (!l || !l->matchServer() || peer_ < 0) return "";
    return l->relayed(peer_) ? "relayed" : "direct";
}

std::optional<rendezvous::MatchCode> NetPeer::matchCode() const {
    Link* l = link();
    return l && l->matchServer() ? l->matchServer()->code() : std::nullopt;
}

std::string NetPeer::otherSide() const {
    if (options_.code) return rendezvous::codeText(*options_.code);
    return options_.address.text();
}

// Events of a peer other than peer_ are ignored. After endConnection() has set it to -1, that also
// covers what remains of the old connection in the same batch.
void NetPeer::handle(const LinkEvent& e) {
    switch (e.kind) {
        case LinkEvent::Kind::connected:
            if (options_.role == Role::host) {
                hostConnected(e);
            } else if (state_ == State::connecting) {
                // Must be set before the Hello goes out: send() quietly drops a message while
                // peer_ is negative.
                peer_ = e.peer;
                state_ = State::greeting;
                Hello hello;
                hello.protocol = options_.protocol;
                hello.dataDigest = dataDigest();
                hello.inputDelay = options_.inputDelay;
                hello.program = options_.program;
                send(hello);
            }
            break;
        case LinkEvent::Kind::received:
            if (e.peer != peer_) break;  // a player refused a moment ago
            if (std::optional<Message> m = decode(e.bytes)) {
                received(*m);
            } else {
                ++dropped_;
            }
            break;
        case LinkEvent::Kind::closed:
            if (e.peer != peer_) break;
            // The close word carries the other side's protocol version along with the reason; it
            // is kept for endingText().
            if (reasonOf(e.word) == closeReason::version) otherProtocol_ = static_cast<std::uint16_t>(valueOf(e.word));
            // A link lost before the Welcome means the host did not answer, not that a working
            // connection broke.
            endConnection(connecting() && reasonOf(e.word) == closeReason::lost ? Ending::noAnswer : endingOf(e.word));
            break;
    }
}

// leaving_ is set first and stays set, so hostConnected() turns away later joiners. A peer still
// in greeting gets only the close word, without a Leave message.
void NetPeer::leave() {
    if (leaving_) return;
    leaving_ = true;
    if (connected()) send(Leave{});
    if (peer_ >= 0) closeWith(closeWord(closeReason::left), Ending::none);
}

void NetPeer::hostConnected(const LinkEvent& e) {
    // Checked before the version: an extra joiner hears "busy" whatever its protocol, and the
    // current connection and lastRefusal_ stay as they are.
    if (leaving_ || state_ == State::greeting || state_ == State::talking) {
        listening_->close(e.peer, closeWord(closeReason::busy));
        return;
    }
    // The connect event's word holds the joiner's protocol, so a mismatch is refused before any
    // message is read. The refused peer does not become peer_.
    if (e.word != options_.protocol) {
        otherProtocol_ = static_cast<std::uint16_t>(std::min<std::uint32_t>(e.word, 0xFFFF));
        lastRefusal_ = Ending::version;
        listening_->close(e.peer, closeWord(closeReason::version, options_.protocol));
        return;
    }
    peer_ = e.peer;
    state_ = State::greeting;
    stateSince_ = std::chrono::steady_clock::now();
    ending_ = Ending::none;
}

// Hello and Welcome count only while greeting and only on the proper side. Anything else before
// talking is dropped, so no message reaches the lobby, a run or the control queue until the checks
// have passed.
void NetPeer::received(const Message& m) {
    const bool host = options_.role == Role::host;
    if (const auto* h = std::get_if<Hello>(&m); h && host && state_ == State::greeting) return hello(*h);
    if (std::holds_alternative<Welcome>(m) && !host && state_ == State::greeting) {
        nowTalking();
        return;
    }
    if (state_ != State::talking) {
        ++dropped_;
        return;
    }
    if (const auto* l = std::get_if<Lobby>(&m); l && !host) {
        lobby_ = l->choice;
    } else if (const auto* in = std::get_if<Inputs>(&m)) {
        // Inputs that arrive with no run set are ignored without being counted as dropped.
        if (run_) takeInputs(*run_, *in, roundTrip());
    } else if (const auto* s = std::get_if<Stopped>(&m)) {
        // Both ids must match, so a late Stopped from an earlier run of the same match does not
        // mark this one. The message is queued either way, for the flow to judge.
        if (run_ && s->matchId == run_->terms.matchId && s->run == run_->terms.run) run_->otherStopped = true;
        control_.push_back(m);
    } else if (const auto* d = std::get_if<DesyncReport>(&m)) {
        if (run_ && d->matchId == run_->terms.matchId) run_->otherDesync = *d;
        control_.push_back(m);
    } else if (std::holds_alternative<Leave>(m)) {
        // This clears peer_, so the close event that follows from the link does not replace "left"
        // with another ending.
        endConnection(Ending::left);
    } else if (host ? std::holds_alternative<Ready>(m)
                    : (std::holds_alternative<Setup>(m) || std::holds_alternative<Start>(m) || std::holds_alternative<Resume>(m))) {
        control_.push_back(m);
    } else {
        ++dropped_;  // a message the other side has no business sending
    }
}

// Refusals pass Ending::none and record the cause in lastRefusal_ instead: for the host a refused
// joiner is a line in its menu, not the end of a match.
void NetPeer::hello(const Hello& h) {
    if (h.protocol != options_.protocol) {
        otherProtocol_ = h.protocol;
        lastRefusal_ = Ending::version;
        closeWith(closeWord(closeReason::version, options_.protocol), Ending::none);
        return;
    }
    if (h.dataDigest != dataDigest()) {
        lastRefusal_ = Ending::dataDiffers;
        closeWith(closeWord(closeReason::dataDiffers), Ending::none);
        return;
    }
    otherInputDelay_ = h.inputDelay;
    nowTalking();
    lastRefusal_ = Ending::none;
    // Welcome must go before the lobby, because a joiner that is still greeting drops a Lobby
    // message. Clearing lobbySent_ makes sure the new joiner gets the choices even if they have
    // not changed.
    send(Welcome{options_.program});
    lobbySent_.reset();
    sendLobbyIfChanged();
}

void NetPeer::closeWith(std::uint32_t word, Ending ending) {
    // The link is told first, since endConnection() forgets the peer's number.
    if (Link* l = link(); l && peer_ >= 0) l->close(peer_, word);
    endConnection(ending);
}

// Ending::none keeps the earlier reason. Queued control messages are thrown away with the
// connection, but run_ and lobby_ are kept.
void NetPeer::endConnection(Ending ending) {
    if (ending != Ending::none) ending_ = ending;
    peer_ = -1;
    control_.clear();
    lobbySent_.reset();
    state_ = options_.role == Role::host ? State::idle : State::closed;
}

void NetPeer::sendLobbyIfChanged() {
    LobbyChoice now;
    now.gameMode = game_.frontEnd.gameMode;
    now.settings = game_.frontEnd.settings;
    const auto& directory = game_.levels.directory;
    const int level = game_.levels.selectedLevel;
    // With no valid level selected the name keeps its default, and the rest of the choice is still
    // sent.
    if (level >= 0 && level < static_cast<int>(directory.size())) now.levelName = directory[static_cast<std::size_t>(level)].name;
    if (lobbySent_ && sameChoice(*lobbySent_, now)) return;
    send(Lobby{now});
    lobbySent_ = now;
}

// In seconds; 0 when nobody is connected, which autoInputDelay() would turn into a delay of 1.
double NetPeer::roundTrip() const {
    Link* l = link();
    return l && peer_ >= 0 ? l->roundTrip(peer_) : 0;
}

// The round trip decides only when both sides leave it open with -1. Otherwise the larger wish
// wins: 1 and 3 give 3, and 0 against -1 gives 0.
int NetPeer::matchInputDelay() const {
    const int mine = options_.inputDelay, theirs = otherInputDelay_;
    if (mine < 0 && theirs < 0) return autoInputDelay(roundTrip());
    return std::max(mine, theirs);
}

std::optional<Message> NetPeer::nextControl() {
    if (control_.empty()) return std::nullopt;
    Message m = std::move(control_.front());
    control_.pop_front();
    return m;
}

// Does nothing without a peer, so callers need not check. The flush sends the message on now
// instead of leaving it for a later pass.
void NetPeer::send(const Message& message) {
    Link* l = link();
    if (!l || peer_ < 0) return;
    const std::vector<std::uint8_t> bytes = encode(message);
    l->send(peer_, channelOf(message), bytes);
    l->flush();
}

void NetPeer::sendInputs() {
    if (run_ && (state_ == State::talking)) send(inputsMessage(*run_));
}

// A mask of 0 leaves the digest as it is; any other value changes it, so hello() sees a mismatch
// against a machine with the same data and no mask.
std::uint64_t NetPeer::dataDigest() const { return collisionDataDigest(game_.resources) ^ options_.dataDigestMask; }

LinkTraffic NetPeer::traffic() const {
    Link* l = link();
    return l ? l->traffic() : LinkTraffic{};
}

// The current state comes first, then how the last player went, then the last refusal. Other
// endings, such as broken, have no line of their own.
std::string NetPeer::statusLine() const {
    // One line of the 40 the screen has room for.
    const std::optional<rendezvous::MatchCode> code = matchCode();
    // Despite its name this holds the match code when there is one.
    const std::string port = code ? "code " + rendezvous::codeText(*code) : "UDP port " + std::to_string(listenPort());
    const std::string roundTripText = "round trip " + std::to_string(static_cast<int>(roundTrip() * 1000 + 0.5)) + " ms";
    switch (state_) {
        case State::talking:
            if (!path().empty()) return "Player 2 " + path() + ", " + roundTripText;
            return "Player 2 connected, " + roundTripText;
        case State::greeting: return "Player 2 is connecting";
        default: break;
    }
    if (ending_ == Ending::left) return "Player 2 left; hosting on " + port;
    if (ending_ == Ending::lost) return "Player 2 lost; hosting on " + port;
    if (lastRefusal_ == Ending::dataDiffers) return "Refused (data differs); " + port;
    if (lastRefusal_ == Ending::version) return "Refused (protocol " + std::to_string(otherProtocol_) + "); " + port;
    if (code) return "Hosting, match " + port;
    return "Hosting on " + port;
}

// A joiner that used a code is told about the code or the server, others about the address.
std::string endingText(const NetPeer& peer) {
    const HostAddress& a = peer.address();
    switch (peer.ending()) {
        case Ending::left: return "The other player has left";
        case Ending::lost: return "Connection lost";
        case Ending::noAnswer:
            // The 10 s in these texts is written out, so it must be changed together with
            // ConnectSeconds.
            if (peer.options().code) return "No answer from the host of " + peer.otherSide() + " within 10 s";
            return "No answer from " + a.text() + " within 10 s (is UDP port " + std::to_string(a.port) + " open to the host?)";
        case Ending::unreachable:
            if (peer.options().code) return "Cannot reach the match server " + peer.options().server.value_or(HostAddress{}).host;
            return "Cannot reach " + a.host;
        case Ending::version:
            return "The other player's game speaks net protocol version " + std::to_string(peer.otherProtocol()) +
                   ", this one version " + std::to_string(peer.protocol());
        case Ending::dataDiffers: return "The other player's game data differs";
        case Ending::busy: return "The host already has a second player";
        case Ending::serverSilent: return "No answer from the match server " + peer.options().server.value_or(HostAddress{}).text() + " within 5 s";
        case Ending::unknownCode: return "No match has the code " + peer.otherSide() + " (mistyped, or the host has gone)";
        case Ending::relayRefused: return "The match server is full and cannot relay the match";
        case Ending::broken: return "The other player's game sent what it should not";
        case Ending::none: break;
    }
    return "";
}

}  // namespace rvx::net
