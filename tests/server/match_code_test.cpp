// Match codes: what the server makes of forty random bits, and what a player may type for one.
#include <gtest/gtest.h>

#include <set>

#include "rendezvous/match_code.h"

namespace rvx::rendezvous {
namespace {

MatchCode code(const char* text) {
    MatchCode c{};
    std::copy(text, text + CodeLength, c.begin());
    return c;
}

TEST(MatchCodes, EveryFiveBitsGiveOneCharacterOfTheAlphabet) {
    EXPECT_EQ(codeText(codeFromBits(0)), "0000-0000");
    EXPECT_EQ(codeText(codeFromBits((std::uint64_t{1} << 40) - 1)), "ZZZZ-ZZZZ");
    // Bits above the forty do not change the code.
    EXPECT_EQ(codeFromBits(0xFFFFFF0000000000ULL), codeFromBits(0));
    std::set<MatchCode> seen;
    for (int bit = 0; bit < 40; ++bit) {
        const MatchCode c = codeFromBits(std::uint64_t{1} << bit);
        EXPECT_TRUE(validCode(c));
        EXPECT_EQ(parseCode(codeText(c)), c);
        seen.insert(c);
    }
    EXPECT_EQ(seen.size(), 40u) << "two bits give the same code";
}

TEST(MatchCodes, ValidOnlyWithEightCharactersOfTheAlphabet) {
    EXPECT_TRUE(validCode(code("0123ZYXW")));
    for (const char* bad : {"0123ZYXw", "0123ZYXU", "0123ZYXI", "0123ZYXO", "0123ZYX-", "0123ZYX "}) {
        EXPECT_FALSE(validCode(code(bad))) << bad;
    }
    MatchCode withZero = code("0123ZYXW");
    withZero[7] = '\0';
    EXPECT_FALSE(validCode(withZero));
}

struct Typed {
    std::string text;
    std::optional<std::string> code;  // the 8 characters it stands for, or none
};

TEST(MatchCodes, WhatAPlayerTypes) {
    const std::vector<Typed> table = {
        {"ABCD-EFGH", "ABCDEFGH"},
        {"ABCDEFGH", "ABCDEFGH"},
        {"abcd-efgh", "ABCDEFGH"},
        {"aBcDeFgH", "ABCDEFGH"},
        {"OOOO-oooo", "00000000"},
        {"IiLl-1111", "11111111"},
        {"", std::nullopt},
        {"ABCD-EFG", std::nullopt},
        {"ABCDEFG", std::nullopt},
        {"ABCD-EFGHJ", std::nullopt},
        {"ABCDEFGHJ", std::nullopt},
        {"ABCD-EFGU", std::nullopt},
        {"uBCD-EFGH", std::nullopt},
        {"ABC-DEFGH", std::nullopt},
        {"ABCDE-FGH", std::nullopt},
        {"ABCD--EFGH", std::nullopt},
        {"-ABCDEFGH", std::nullopt},
        {"ABCDEFGH-", std::nullopt},
        {"ABCD EFGH", std::nullopt},
        {" ABCDEFGH", std::nullopt},
        {std::string("ABCD\0EFGH", 9), std::nullopt},
        {std::string("ABCDEFG\0", 8), std::nullopt},
        {"ABCD-EF\xC3\x9C", std::nullopt},
    };
    for (const Typed& t : table) {
        const std::optional<MatchCode> parsed = parseCode(t.text);
        if (t.code) {
            ASSERT_TRUE(parsed) << "'" << t.text << "'";
            EXPECT_EQ(std::string(parsed->begin(), parsed->end()), *t.code) << "'" << t.text << "'";
        } else {
            EXPECT_FALSE(parsed) << "'" << t.text << "'";
        }
    }
}

}  // namespace
}  // namespace rvx::rendezvous
