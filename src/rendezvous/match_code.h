// Match codes: 8 characters from an alphabet without look-alikes (no I, L, O or U), shown as
// XXXX-XXXX. A player typing one may use either case, leave out the dash, and type O for 0 and
// I or L for 1.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace rvx::rendezvous {

constexpr int CodeLength = 8;
using MatchCode = std::array<char, CodeLength>;  // the 8 characters, without the dash

constexpr const char* CodeAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// Forty random bits as a code.
MatchCode codeFromBits(std::uint64_t bits);
// "ABCD-EFGH".
std::string codeText(const MatchCode& code);
// What a player typed; empty unless it is 8 characters of the alphabet (with the leniencies above).
std::optional<MatchCode> parseCode(const std::string& text);
// Whether 8 bytes from the network are a code as codeFromBits makes them.
bool validCode(const MatchCode& code);

}  // namespace rvx::rendezvous
