/*
 * Makes match codes from bits and reads them from typed text, with both ways ending in the same
 * upper-case characters, so codes compare as plain arrays.
 */
#include "rendezvous/match_code.h"

#include <cstring>

namespace rvx::rendezvous {

MatchCode codeFromBits(std::uint64_t bits) {
    MatchCode code{};
    // Filled from the right, five bits a character: 33 gives 00000011, and bits above the fortieth
    // are dropped.
    for (int i = CodeLength - 1; i >= 0; --i) {
        code[static_cast<std::size_t>(i)] = CodeAlphabet[bits & 31];
        bits >>= 5;
    }
    return code;
}

std::string codeText(const MatchCode& code) {
    return std::string(code.data(), 4) + "-" + std::string(code.data() + 4, 4);
}

std::optional<MatchCode> parseCode(const std::string& text) {
    MatchCode code{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Only one dash passes: a second one has i at 5 and is refused below.
        if (c == '-' && n == 4 && i == 4) continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c == 'O') c = '0';
        if (c == 'I' || c == 'L') c = '1';
        // strchr also finds the string's terminator, hence the separate test for '\0'.
        if (c == '\0' || !std::strchr(CodeAlphabet, c) || n == CodeLength) return std::nullopt;
        code[n++] = c;
    }
    if (n != CodeLength) return std::nullopt;
    return code;
}

bool validCode(const MatchCode& code) {
    for (char c : code) {
        if (c == '\0' || !std::strchr(CodeAlphabet, c)) return false;
    }
    return true;
}

}  // namespace rvx::rendezvous
