// The messages two machines exchange, and their bytes: little-endian, hand-encoded, and decoded
// only when every length and every value is in range. Anything else is dropped and counted.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "net/match_setup.h"
#include "net/net_input.h"

namespace rvx::net {

// Raised whenever a message changes; a joiner of another version is refused at the connect.
constexpr std::uint16_t ProtocolVersion = 1;

// Control messages go reliable and in order; inputs on a channel of their own, unreliable.
enum class Channel { control = 0, inputs = 1 };
constexpr int ChannelCount = 2;

// Most inputs one message carries.
constexpr int MostInputsPerMessage = 64;
// Frame numbers stay far below the point where adding to them could overflow.
constexpr std::int32_t MostFrame = 1 << 30;

struct Hello {
    std::uint16_t protocol = ProtocolVersion;
    std::uint64_t dataDigest = 0;
    int inputDelay = -1;  // what the joiner asked for: 0-8, or -1 for auto
    std::string program;  // its version, for messages
};
struct Welcome {
    std::string program;
};
struct Lobby {
    LobbyChoice choice;
};
struct Setup {
    MatchSetup setup;
};
struct Ready {
    std::uint32_t matchId = 0;
    std::uint64_t startDigest = 0;
};
struct Start {
    std::uint32_t matchId = 0;
};
struct Inputs {
    std::uint32_t matchId = 0;
    std::uint16_t run = 0;         // the match's run: one more after each pause
    std::int32_t firstFrame = 0;
    std::vector<Input> inputs;
    std::int32_t ackFrame = 0;     // every input of yours before this has arrived
    std::int32_t senderFrame = 0;  // the frame the sender plays next
    std::int16_t advantage = 0;    // the sender's advantage, in 1/256 frames
    std::int32_t checksumFrame = -1;
    std::uint64_t checksum = 0;
};
// The sender has stopped the run after this confirmed frame.
struct Stopped {
    std::uint32_t matchId = 0;
    std::uint16_t run = 0;
    std::int32_t frame = 0;
};
struct Resume {
    std::uint32_t matchId = 0;
    std::uint16_t run = 0;  // the new run
    std::int32_t fromFrame = 0;
    int gameMode = 0;
    Settings settings;
};
struct Leave {};
struct DesyncReport {
    std::uint32_t matchId = 0;
    std::int32_t frame = 0;
    std::uint64_t checksum = 0;  // the sender's
};

using Message = std::variant<Hello, Welcome, Lobby, Setup, Ready, Start, Inputs, Stopped, Resume, Leave, DesyncReport>;

std::vector<std::uint8_t> encode(const Message& message);
std::optional<Message> decode(std::span<const std::uint8_t> bytes);
Channel channelOf(const Message& message);

// Why a connection was closed, in the word ENet's disconnect carries: the same in every version
// of the protocol, so a joiner of another version still learns why it was refused.
namespace closeReason {
constexpr std::uint32_t lost = 0;          // a timeout: the other side never said
constexpr std::uint32_t left = 1;          // the other player quit
constexpr std::uint32_t version = 2;       // low 16 bits: the refuser's protocol version
constexpr std::uint32_t dataDiffers = 3;
constexpr std::uint32_t busy = 4;          // the host has its second player already
constexpr std::uint32_t broken = 5;        // the other side sent what cannot be
}  // namespace closeReason
constexpr std::uint32_t closeWord(std::uint32_t reason, std::uint32_t value = 0) { return reason << 16 | (value & 0xFFFF); }
constexpr std::uint32_t reasonOf(std::uint32_t word) { return word >> 16; }
constexpr std::uint32_t valueOf(std::uint32_t word) { return word & 0xFFFF; }

}  // namespace rvx::net
