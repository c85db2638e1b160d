// The match server's datagrams: every kind decodes to what was encoded, and anything cut short,
// one byte over, without the magic, with a code outside the alphabet or a value outside its enum
// is no message at all. Also the endpoints as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "rendezvous/wire.h"

namespace rvx::rendezvous {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr MatchCode Code = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
// Every byte of these differs, so a field read from the wrong place or in the wrong order shows.
constexpr Endpoint One{0xC0000201, 0x6A6B}, Two{0xC6336402, 0x7C7D}, Three{0xCB007103, 0x8E8F};

struct Sample {
    const char* name;
    Message message;
    std::size_t length;
};

const std::vector<Sample>& samples() {
    static const std::vector<Sample> all = {
        {"Register", Register{0x01020304, One, 0x1112131415161718ULL, std::nullopt, false}, 31},
        {"RegisterWithCode", Register{0x01020304, One, 0x1112131415161718ULL, Code, true}, 31},
        {"Registered", Registered{Code, Two}, 18},
        {"Challenge", Challenge{0x2122232425262728ULL}, 12},
        {"Join", Join{0x01020304, One, 0x3132333435363738ULL, Code, Two}, 36},
        {"Introduce", Introduce{0x4142434445464748ULL, Code, One, Two, Three}, 38},
        {"Refused", Refused{Refusal::version, 0x05060708}, 9},
        {"RefusedTooMany", Refused{Refusal::tooMany, 0}, 9},
        {"Punch", Punch{0x5152535455565758ULL}, 12},
        {"RelayOpen", RelayOpen{0x6162636465666768ULL, 0x7172737475767778ULL}, 20},
        {"RelayReady", RelayReady{0x8182838485868788ULL}, 12},
        {"Unregister", Unregister{Code, 0x9192939495969798ULL}, 20},
    };
    return all;
}

// Where the code lies in a message's bytes, if it has one.
std::optional<std::size_t> codeAt(const Bytes& bytes) {
    const auto it = std::search(bytes.begin(), bytes.end(), Code.begin(), Code.end());
    if (it == bytes.end()) return std::nullopt;
    return static_cast<std::size_t>(it - bytes.begin());
}

class Messages : public ::testing::TestWithParam<Sample> {};

TEST_P(Messages, DecodeToWhatWasEncodedAtTheirOneLength) {
    const Bytes bytes = encode(GetParam().message);
    EXPECT_EQ(bytes.size(), GetParam().length);
    EXPECT_TRUE(isRendezvous(bytes));
    const std::optional<Message> back = decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->index(), GetParam().message.index());
    // Equal bytes again: every field came back.
    EXPECT_EQ(encode(*back), bytes);
}

TEST_P(Messages, CutLengthenedOrWithoutTheMagicAreNoMessage) {
    const Bytes bytes = encode(GetParam().message);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        EXPECT_FALSE(decode(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)))) << "cut to " << cut;
    }
    for (std::uint8_t extra : Bytes{0x00, 0xFF}) {
        Bytes longer = bytes;
        longer.push_back(extra);
        EXPECT_FALSE(decode(longer));
    }
    for (std::size_t i = 0; i < 3; ++i) {
        Bytes other = bytes;
        other[i] ^= 0x20;  // "rVX" and the like
        EXPECT_FALSE(isRendezvous(other));
        EXPECT_FALSE(decode(other));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, Messages, ::testing::ValuesIn(samples()),
                         [](const ::testing::TestParamInfo<Sample>& p) { return std::string(p.param.name); });

TEST(Wire, ACodeOutsideTheAlphabetIsNoMessage) {
    for (const Sample& s : samples()) {
        const Bytes bytes = encode(s.message);
        const std::optional<std::size_t> code = codeAt(bytes);
        if (!code) continue;
        for (std::size_t i = 0; i < CodeLength; ++i) {
            // Lower case, the look-alikes, a dash, a zero byte, a byte beyond ASCII.
            for (std::uint8_t bad : Bytes{'a', 'I', 'L', 'O', 'U', '-', 0x00, 0xC1}) {
                Bytes other = bytes;
                other[*code + i] = bad;
                EXPECT_FALSE(decode(other)) << s.name << ": code byte " << i << " as " << int{bad};
            }
        }
    }
}

TEST(Wire, ARegisterWithoutACodeHasEightZeroBytesForIt) {
    Bytes bytes = encode(Register{7, One, 5, std::nullopt, false});
    ASSERT_TRUE(std::all_of(bytes.begin() + 22, bytes.begin() + 30, [](std::uint8_t b) { return b == 0; }));
    // Only all of them: a code cut short by zeros is no code.
    bytes[22] = 'A';
    EXPECT_FALSE(decode(bytes));
}

TEST(Wire, ValuesOutsideTheirRangeAreNoMessage) {
    const Bytes refused = encode(Refused{Refusal::unknownCode, 0});
    for (std::uint8_t reason : Bytes{0, 6, 255}) {
        Bytes other = refused;
        other[4] = reason;
        EXPECT_FALSE(decode(other)) << "reason " << int{reason};
    }
    for (std::uint8_t reason = 1; reason <= 5; ++reason) {
        Bytes other = refused;
        other[4] = reason;
        ASSERT_TRUE(decode(other));
        EXPECT_EQ(static_cast<int>(std::get<Refused>(*decode(other)).reason), reason);
    }
    Bytes busy = encode(Register{1, One, 5, Code, true});
    busy.back() = 2;
    EXPECT_FALSE(decode(busy));
    for (std::uint8_t kind : Bytes{0, 11, 0x80, 0xFF}) {
        Bytes other = encode(Challenge{1});
        other[3] = kind;
        EXPECT_FALSE(decode(other)) << "kind " << int{kind};
    }
}

// The bytes other builds of the game and the server must agree on, field by field.
TEST(Wire, AnIntroductionIsLittleEndianInTheOrderOfItsFields) {
    const Bytes bytes = encode(Introduce{0x0102030405060708ULL, Code, Endpoint{0xC0000201, 27071}, {}, Endpoint{0x7F000001, 1}});
    const Bytes expected = {'R', 'V', 'X', 5,
                            8, 7, 6, 5, 4, 3, 2, 1,
                            'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H',
                            1, 2, 0, 192, 0xBF, 0x69,
                            0, 0, 0, 0, 0, 0,
                            1, 0, 0, 127, 1, 0};
    EXPECT_EQ(bytes, expected);
}

TEST(Wire, EnetDatagramsAreNotOurs) {
    // ENet's header begins with the peer id; ours with a byte ENet would read as compressed.
    const std::vector<Bytes> notOurs = {{}, {'R'}, {'R', 'V'}, {0x00, 0x00, 0x00, 0x01}, {'R', 'V', 'Y', 3}};
    for (const Bytes& b : notOurs) EXPECT_FALSE(isRendezvous(b));
    EXPECT_TRUE(isRendezvous(Bytes{'R', 'V', 'X'}));
    EXPECT_FALSE(decode(Bytes{'R', 'V', 'X'}));
}

TEST(Endpoints, TextGoesBothWays) {
    for (const Endpoint& e : {Endpoint{0, 0}, Endpoint{0xFFFFFFFF, 65535}, Endpoint{0xCB007101, 27071}}) {
        EXPECT_EQ(parseEndpoint(e.text()), e) << e.text();
    }
    EXPECT_EQ((Endpoint{0xCB007101, 27071}).text(), "203.0.113.1:27071");
}

TEST(Endpoints, AnythingButFourNumbersAndAPortIsRefused) {
    for (const char* text : {"", "1.2.3.4", "1.2.3.4:", "1.2.3:4", "1.2.3.4.5:6", "256.0.0.1:1", "1.2.3.4:65536", "1.2.3.4:-1",
                             "-1.2.3.4:5", " 1.2.3.4:5", "1.2.3.4:5 ", "1.2.3.4:5x", "a.b.c.d:1", "1..3.4:5", "1.2.3.4::5"}) {
        EXPECT_FALSE(parseEndpoint(text)) << "'" << text << "'";
    }
}

}  // namespace
}  // namespace rvx::rendezvous
