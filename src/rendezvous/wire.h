// The datagrams of the match server and its clients: registration of a host under a code, a
// joiner's request by code, the introduction of the two, the punches they send each other, and
// the relay. Each begins with "RVX": its first byte has the bit set that would mark an ENet
// datagram compressed, which the game never sends, so they share a UDP socket with ENet and are
// told apart by that byte. Every message has a fixed length; anything else is not one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "rendezvous/endpoint.h"
#include "rendezvous/match_code.h"

namespace rvx::rendezvous {

constexpr std::uint16_t DefaultServerPort = 27071;

// A host asks for a code (`code` empty), or keeps the one it has (sent again every 10 s).
// Without a valid cookie the server answers with a Challenge and keeps nothing.
struct Register {
    std::uint32_t version = 0;  // the game's net protocol
    Endpoint local;             // the host's own address on its network
    std::uint64_t cookie = 0;
    std::optional<MatchCode> code;
    bool busy = false;  // the host has a second player now
};
struct Registered {
    MatchCode code{};
    Endpoint seenAs;  // the host's public endpoint, as the server sees it
};
struct Challenge {
    std::uint64_t cookie = 0;
};
struct Join {
    std::uint32_t version = 0;
    Endpoint local;
    std::uint64_t cookie = 0;
    MatchCode code{};
    Endpoint server;  // the server as the joiner addressed it: where the host finds its relay
};
// To both sides: who the other is, the match's token, and where the relay is (empty: this server).
struct Introduce {
    std::uint64_t token = 0;
    MatchCode code{};
    Endpoint otherPublic, otherLocal, relay;
};
enum class Refusal : std::uint8_t { unknownCode = 1, version = 2, matchFull = 3, serverFull = 4, tooMany = 5 };
struct Refused {
    Refusal reason = Refusal::unknownCode;
    std::uint32_t hostVersion = 0;  // with `version`: the protocol the host speaks
};
// Between the two players, from the socket ENet will use, to open their NATs to each other.
struct Punch {
    std::uint64_t token = 0;
};
// Either side asks the server to relay the match; both get RelayReady once both have asked.
struct RelayOpen {
    std::uint64_t token = 0;
    std::uint64_t cookie = 0;
};
struct RelayReady {
    std::uint64_t token = 0;
};
// A host that ends gives its code back.
struct Unregister {
    MatchCode code{};
    std::uint64_t cookie = 0;
};

using Message = std::variant<Register, Registered, Challenge, Join, Introduce, Refused, Punch, RelayOpen, RelayReady, Unregister>;

std::vector<std::uint8_t> encode(const Message& message);
// Empty unless the bytes are exactly one message with every field in range.
std::optional<Message> decode(std::span<const std::uint8_t> bytes);
// Whether a datagram is one of these rather than ENet's: by its first bytes alone.
bool isRendezvous(std::span<const std::uint8_t> bytes);

}  // namespace rvx::rendezvous
