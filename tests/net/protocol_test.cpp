// The messages' bytes: every kind decodes to what was encoded, and anything short, long or out
// of range is no message at all.
#include <gtest/gtest.h>

#include <cmath>

#include "net/protocol.h"

namespace rvx::net {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Several values sit on the last one decode accepts, so a limit drawn too tight fails the round
// trip: the delay of 8, the speed of 7 and mode 3 each have the next number up refused in
// ValuesOutOfRangeAreRefused, and 86399.5 lies half a second under the refused 86400.
MatchSetup sampleSetup() {
    MatchSetup s;
    s.matchId = 0x01020304;
    s.gameMode = 3;
    s.settings = Settings{1, 0, 1, 2, -5};
    // The length of 9 is needed because the name holds a zero byte: without it the string would
    // end after 7 bytes and the test would no longer show that names are carried by length.
    s.levelName = std::string("Caves \x81\x00x", 9);
    s.levelFile = "caves.lvl";
    s.randomState = 0xfedcba9876543210ULL;
    s.startTime = 86399.5;
    s.inputDelay = 8;
    s.speed = 7;
    s.tiles[0][0] = 1;
    // The lowest signed 16-bit number, and below it 255, which would come back as -1 from a signed
    // byte: together they catch a cell stored too narrow or with its sign lost.
    s.tiles[79][49] = -32768;
    s.tiles[40][3] = 255;
    return s;
}

Inputs sampleInputs() {
    Inputs m;
    m.matchId = 9;
    m.run = 3;
    m.firstFrame = 1000;
    // 63 has all six input bits set and is the largest value let through; 64, bit 6, is refused
    // further down.
    m.inputs = {0, 31, 63, inputBit::stop};
    m.ackFrame = 998;
    m.senderFrame = 1001;
    // Negative and too large for one byte, so both the sign and the width have to survive.
    m.advantage = -300;
    m.checksumFrame = 991;
    // Only the top and bottom bits are set, so a checksum cut to 32 bits or passed through a
    // double comes back different.
    m.checksum = 0x8000000000000001ULL;
    return m;
}

// As many inputs as one message may carry.
Inputs fullInputs() {
    Inputs m = sampleInputs();
    m.inputs.assign(MostInputsPerMessage, inputBit::fire);
    return m;
}

// A new kind of message belongs in this list, since the round-trip and the cut-or-lengthened tests
// cover only what it returns. Some kinds appear more than once for their edges: Hello with a delay
// of -1 and of 8, Inputs with a sample, a full load and nothing set.
std::vector<Message> everyKind() {
    Resume resume;
    resume.matchId = 5;
    resume.run = 2;
    resume.fromFrame = 4567;
    resume.gameMode = 1;
    resume.settings = Settings{0, 1, 0, 0, 31};
    return {Hello{ProtocolVersion, 0x1122334455667788ULL, -1, "0.1.0"},
            Hello{ProtocolVersion, 1, 8, ""},
            Welcome{"0.1.0"},
            Lobby{LobbyChoice{2, Settings{1, 1, 1, 7, 16}, "Open Arena"}},
            net::Setup{sampleSetup()},
            Ready{4, 0xabcdefULL},
            Start{4},
            sampleInputs(),
            fullInputs(),
            Inputs{},
            Stopped{4, 1, 70000},
            resume,
            Leave{},
            DesyncReport{4, 47, 99}};
}

TEST(Protocol, EveryKindDecodesToWhatWasEncoded) {
    for (const Message& m : everyKind()) {
        const Bytes bytes = encode(m);
        const std::optional<Message> back = decode(bytes);
        // Has to be an ASSERT: the lines after it dereference the result.
        ASSERT_TRUE(back) << "kind " << m.index();
        // Equal bytes again: every field came back.
        EXPECT_EQ(encode(*back), bytes) << "kind " << m.index();
        EXPECT_EQ(back->index(), m.index());
    }
    // Comparing bytes misses a field that encode and decode both leave out, so a few fields are
    // also held against the sample itself.
    const auto setup = std::get<net::Setup>(*decode(encode(net::Setup{sampleSetup()}))).setup;
    EXPECT_EQ(setup.tiles, sampleSetup().tiles);
    EXPECT_EQ(setup.levelName, sampleSetup().levelName);
    EXPECT_EQ(setup.startTime, 86399.5);
    EXPECT_EQ(channelOf(sampleInputs()), Channel::inputs);
    EXPECT_EQ(channelOf(Start{1}), Channel::control);
}

TEST(Protocol, EveryCutOrLengthenedMessageIsRefused) {
    for (const Message& m : everyKind()) {
        const Bytes bytes = encode(m);
        // Runs from no bytes at all to one byte short, so a cut falls inside each field as well as
        // between fields.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            EXPECT_FALSE(decode(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)))) << "kind " << m.index() << " cut to " << n;
        }
        Bytes longer = bytes;
        longer.push_back(0);
        EXPECT_FALSE(decode(longer)) << "kind " << m.index() << " with a byte more";
    }
}

// One field of a good message changed to a value out of its range.
TEST(Protocol, ValuesOutOfRangeAreRefused) {
    struct Case {
        const char* what;
        Message message;
    };
    // Both helpers change one field of a sample that decodes as it stands, so a refusal can only
    // come from that field.
    auto setupWith = [](auto change) {
        MatchSetup s = sampleSetup();
        change(s);
        return Message{net::Setup{s}};
    };
    auto inputsWith = [](auto change) {
        Inputs m = sampleInputs();
        change(m);
        return Message{m};
    };
    const Case cases[] = {
        {"a fifth game mode", Message{Lobby{LobbyChoice{4, Settings{}, ""}}}},
        {"input delay 9", setupWith([](MatchSetup& s) { s.inputDelay = 9; })},
        {"speed 0", setupWith([](MatchSetup& s) { s.speed = 0; })},
        {"speed 8", setupWith([](MatchSetup& s) { s.speed = 8; })},
        {"a start time of a day and more", setupWith([](MatchSetup& s) { s.startTime = 86400; })},
        {"a negative start time", setupWith([](MatchSetup& s) { s.startTime = -0.5; })},
        {"a start time that is no number", setupWith([](MatchSetup& s) { s.startTime = std::nan(""); })},
        {"65 inputs", inputsWith([](Inputs& m) { m.inputs.assign(65, 0); })},
        {"an input with bit 6", inputsWith([](Inputs& m) { m.inputs[1] = 64; })},
        {"a negative first frame", inputsWith([](Inputs& m) { m.firstFrame = -1; })},
        {"a frame past the limit", inputsWith([](Inputs& m) { m.senderFrame = MostFrame + 1; })},
        {"a negative ack", inputsWith([](Inputs& m) { m.ackFrame = -5; })},
        {"a checksum frame below -1", inputsWith([](Inputs& m) { m.checksumFrame = -2; })},
        {"a resume in mode 9", Message{Resume{1, 1, 10, 9, Settings{}}}},
        {"a stop at a negative frame", Message{Stopped{1, 1, -3}}},
        {"a hello asking for 9 frames of delay", Message{Hello{ProtocolVersion, 0, 9, ""}}},
    };
    // The bad value passes through encode, which must write it unaltered: if it clamped a speed of
    // 8 to 7, decode would accept the message and the case would fail.
    for (const Case& c : cases) EXPECT_FALSE(decode(encode(c.message))) << c.what;
    // Kinds nobody knows.
    EXPECT_FALSE(decode(Bytes{0}));
    // A twelfth kind given the number 12 and no fields would decode here, so this number has to
    // move when such a kind is added.
    EXPECT_FALSE(decode(Bytes{12}));
    EXPECT_FALSE(decode(Bytes{255, 1, 2}));
    EXPECT_FALSE(decode(Bytes{}));
}

TEST(Protocol, TheInputCountSaysHowManyFollow) {
    // A count of 3 with 4 inputs behind it shifts every field after them: refused.
    Bytes bytes = encode(sampleInputs());
    // The count lies behind the kind (1 byte), the match id (4), the run (2) and the first frame
    // (4), at offset 11. A change to the fields before it must be followed here, or the test
    // overwrites some other byte.
    bytes[1 + 4 + 2 + 4] = 3;
    EXPECT_FALSE(decode(bytes));
}

}  // namespace
}  // namespace rvx::net
