// Code page 437 bytes as Unicode and UTF-8.
#include <gtest/gtest.h>

#include <set>

#include "platform/cp437.h"

namespace rvx {
namespace {

// Decodes one UTF-8 sequence that must fill the whole string; 0xFFFFFFFF when it is malformed.
char32_t decodeWholeUtf8(const std::string& text) {
    constexpr char32_t malformed = 0xFFFFFFFF;
    if (text.empty()) return malformed;
    const auto lead = static_cast<unsigned char>(text[0]);
    // The lead byte's high bits give the length. A stray continuation byte (0x80 to 0xBF) and a
    // four-byte lead (0xF0 up) both give 0 and are refused, so only characters up to U+FFFF can
    // pass.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 0;
    if (length == 0 || text.size() != length) return malformed;
    // Strips the length marker from the lead; each following byte then adds six bits. For "Ç", C3
    // 87, the lead leaves 3, and 3 << 6 | 7 is 0xC7.
    char32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1Fu) : (lead & 0x0Fu);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next >> 6) != 0x2) return malformed;
        code = (code << 6) | (next & 0x3Fu);
    }
    // A longer form than the character needs is malformed too: C1 81 would decode to 0x41, below
    // the 0x80 that two bytes must reach.
    const char32_t smallest = length == 1 ? 0 : length == 2 ? 0x80 : 0x800;
    return code < smallest ? malformed : code;
}

TEST(Cp437, KnownBytesBecomeTheirCharacters) {
    struct Case {
        std::uint8_t byte;
        const char* utf8;
    };
    const Case cases[] = {
        {0x41, "A"},  {0x20, " "},  {0x7E, "~"},  {0x01, "☺"},  {0x1F, "▼"},  {0x7F, "⌂"},
        {0x80, "Ç"},  {0x84, "ä"},  {0x8E, "Ä"},  {0x94, "ö"},  {0x9E, "₧"},  {0xA5, "Ñ"},
        {0xB0, "░"},  {0xC9, "╔"},  {0xDB, "█"},  {0xE1, "ß"},  {0xE6, "µ"},  {0xFE, "■"},
        {0xFF, "\u00A0"},
    };
    // The byte is widened to int so that a failure prints its number, not a raw character.
    for (const Case& c : cases) EXPECT_EQ(cp437ToUtf8(c.byte), c.utf8) << "byte " << int{c.byte};
}

TEST(Cp437, EveryByteIsItsOwnCharacterEncodedAsValidUtf8) {
    std::set<char32_t> seen;
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t code = cp437ToUnicode(static_cast<std::uint8_t>(byte));
        // The insert reports false when an earlier byte already gave this character, which would
        // make the mapping ambiguous.
        EXPECT_TRUE(seen.insert(code).second) << "byte " << byte << " repeats U+" << std::hex << static_cast<std::uint32_t>(code);
        // Byte 0 is left out because its two forms differ on purpose: U+0000 as Unicode, but a
        // space as UTF-8.
        if (byte != 0) {
            EXPECT_EQ(decodeWholeUtf8(cp437ToUtf8(static_cast<std::uint8_t>(byte))), code) << "byte " << byte;
        }
    }
}

TEST(Cp437, TheNulByteEchoesAsASpace) {
    EXPECT_EQ(cp437ToUnicode(0), U'\0');
    EXPECT_EQ(cp437ToUtf8(0), " ");
}

}  // namespace
}  // namespace rvx
