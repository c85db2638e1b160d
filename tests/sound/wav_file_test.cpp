// The WAV reader on what a player may put in place of a bundled sound, good and broken, and the
// writer the data set is made with.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "sound/wav_file.h"
#include "support/program.h"

namespace rvx::sound {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Frames = std::vector<std::int16_t>;

// Low byte first, as RIFF stores its numbers: 0x1234 becomes 34 12. Bits above the sixteenth are
// dropped, which put32 avoids by splitting its value first.
void put16(Bytes& bytes, std::uint32_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

// The low half goes first, so with put16 the whole value is little-endian: 44100, or 0xAC44,
// becomes 44 AC 00 00.
void put32(Bytes& bytes, std::uint32_t value) {
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

// Takes just the characters, without a terminating zero. A tag must be given at its full four, so
// "fmt " needs its trailing space.
Bytes tagged(std::string_view tag) { return {tag.begin(), tag.end()}; }

// A chunk: its tag, its size (the body's unless told otherwise), the body and a pad byte if odd.
Bytes chunk(std::string_view tag, const Bytes& body, std::optional<std::uint32_t> declared = std::nullopt) {
    Bytes bytes = tagged(tag);
    // A declared size replaces only the number in the header; the body below is still written
    // whole. That is how rows make a chunk that claims more than the file holds.
    put32(bytes, declared.value_or(static_cast<std::uint32_t>(body.size())));
    bytes.insert(bytes.end(), body.begin(), body.end());
    // The pad byte is not counted in the size: a body of 5 declares 5 but takes up 6. Without it
    // the next chunk would start one byte too early for a reader that skips to even offsets.
    if (body.size() % 2 == 1) bytes.push_back(0);
    return bytes;
}

// A plain fmt chunk; the frame size is channels * bits / 8 unless told.
Bytes fmt(std::uint32_t channels = 1, std::uint32_t rate = SampleRate, std::uint32_t bits = 16, std::uint32_t encoding = 1,
          std::optional<std::uint32_t> blockBytes = std::nullopt) {
    // 16-bit stereo gives 2 * 16 / 8 = 4. The division rounds down, so 4-bit mono would give 0,
    // which is why the ADPCM row passes its own 256.
    const std::uint32_t block = blockBytes.value_or(channels * bits / 8);
    Bytes body;
    put16(body, encoding);
    put16(body, channels);
    put32(body, rate);
    // Bytes a second follow from the frame size in use, even one a row sets wrongly, so the two
    // fields agree with each other.
    put32(body, rate * block);
    put16(body, block);
    put16(body, bits);
    return chunk("fmt ", body);
}

// WAVE_FORMAT_EXTENSIBLE, as some editors write even plain PCM; subEncoding 1 is PCM, 3 float.
Bytes extensibleFmt(std::uint32_t subEncoding) {
    Bytes body;
    // This encoding only says that the real one stands further on, in the sub-format at the end of
    // the body.
    put16(body, 0xFFFE);
    put16(body, 1);
    put32(body, SampleRate);
    put32(body, SampleRate * 2);
    put16(body, 2);
    put16(body, 16);
    // The size of the extension that follows: 2 bytes of valid bits, 4 of channel mask and 16 of
    // sub-format. Adding or removing a field below means changing this number.
    put16(body, 22);
    put16(body, 16);
    put32(body, 4);
    // The sub-format is 16 bytes long: these 2 hold the encoding and the tail supplies the other
    // 14.
    put16(body, subEncoding);
    const std::uint8_t tail[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    body.insert(body.end(), std::begin(tail), std::end(tail));
    return chunk("fmt ", body);
}

// Joins finished chunks in the order given, without checking them, so rows can repeat, omit or
// reorder them.
Bytes riff(std::initializer_list<Bytes> chunks) {
    Bytes inside = tagged("WAVE");
    for (const Bytes& c : chunks) inside.insert(inside.end(), c.begin(), c.end());
    Bytes bytes = tagged("RIFF");
    // The size counts "WAVE" and the chunks but not the 8 bytes of tag and size before them, so a
    // file of 54 bytes says 46.
    put32(bytes, static_cast<std::uint32_t>(inside.size()));
    bytes.insert(bytes.end(), inside.begin(), inside.end());
    return bytes;
}

// Negative values keep their two's complement bits: -2 becomes 0xFFFE and is stored as FE FF.
Bytes pcm16(const Frames& values) {
    Bytes bytes;
    for (const std::int16_t v : values) put16(bytes, static_cast<std::uint16_t>(v));
    return bytes;
}

// Overwrites bytes 4 to 7, low byte first, so the input must already have a RIFF header. It works
// on its own copy, which leaves the shared goodFile as it was.
Bytes withRiffSize(Bytes bytes, std::uint32_t size) {
    for (int i = 0; i < 4; ++i) bytes[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    return bytes;
}

// Shortens the file but leaves the sizes inside it alone, so they still describe the full length.
// A length beyond the end would add zeros instead.
Bytes cut(Bytes bytes, std::size_t length) {
    bytes.resize(length);
    return bytes;
}

// Frames i * step for i below count.
Frames ramp(std::size_t count, int step) {
    Frames frames(count);
    // Starts again every 300 frames, which keeps long ramps inside 16 bits: with a step of 10 the
    // highest value is 2990.
    for (std::size_t i = 0; i < count; ++i) frames[i] = static_cast<std::int16_t>(static_cast<int>(i % 300) * step);
    return frames;
}

// Built once and shared, so callers must change a copy. It is 54 bytes long: RIFF header to 11,
// fmt chunk from 12, data header from 36 and samples from 44. The cuts at 11, 20, 40 and 53 below
// rely on these places.
const Bytes& goodFile() {
    static const Bytes bytes = riff({fmt(), chunk("data", pcm16({1, -2, 3, -4, 5}))});
    return bytes;
}

// The length counts frames after conversion to mono at the game's rate, not those in the file. It
// is checked in every row, while long sounds leave the frames empty.
struct Accepted {
    const char* what;
    Bytes file;
    std::size_t length;
    Frames frames;  // checked when not empty
};

TEST(WavReader, TakesWhatAPlayerMayGive) {
    const Frames some = {0, 1000, -1000, 32767, -32768};
    // Widening is (value - 128) * 256, so 255 gives 32512 and 0 gives -32768. Lengths scale by
    // 22050 over the file's rate: 800 frames at 8000 Hz give 2205, and 5 at 44100 Hz give 2.5,
    // rounded up to 3. In the 11025 Hz row the channels average to 16384, -16384 and 8192, and the
    // frames between them are 0 and -4096. The cut at 47 is 44 bytes of headers plus 3 samples,
    // which takes off just the pad byte.
    const Accepted cases[] = {
        {"16-bit mono at the game's rate", riff({fmt(), chunk("data", pcm16(some))}), 5, some},
        {"16-bit stereo, the channels averaged", riff({fmt(2), chunk("data", pcm16({1000, 3000, -1000, -3000, 32767, 32767}))}),
         3, {2000, -2000, 32767}},
        {"8-bit mono, widened", riff({fmt(1, SampleRate, 8), chunk("data", {128, 255, 0, 192})}), 4, {0, 32512, -32768, 16384}},
        // Half the game's rate: every frame twice as long, new frames halfway between the old
        // ones, the last held.
        {"8-bit stereo at 11025 Hz", riff({fmt(2, 11025, 8), chunk("data", {192, 192, 64, 64, 128, 192})}),
         6, {16384, 0, -16384, -4096, 8192, 8192}},
        {"16-bit mono at 44100 Hz", riff({fmt(1, 44100), chunk("data", pcm16({0, 100, 200, 300, 400, 500}))}), 3, {0, 200, 400}},
        {"an odd count of frames at 44100 Hz, the length rounded up", riff({fmt(1, 44100), chunk("data", pcm16({0, 100, 200, 300, 400}))}),
         3, {0, 200, 400}},
        {"the lowest rate, 8000 Hz", riff({fmt(1, 8000), chunk("data", pcm16(ramp(800, 10)))}), 2205, {}},
        {"the highest rate, 96000 Hz", riff({fmt(1, 96000), chunk("data", pcm16(ramp(9600, 10)))}), 2205, {}},
        {"exactly ten seconds", riff({fmt(1, 8000, 8), chunk("data", Bytes(80000, 128))}), 220500, {}},
        {"unknown chunks before, between (odd-sized, padded) and after",
         riff({chunk("LIST", tagged("INFOISFT")), fmt(), chunk("junk", {1, 2, 3, 4, 5}), chunk("data", pcm16({7, 8})),
               chunk("cue ", Bytes(12, 9))}),
         2, {7, 8}},
        {"the data before the format", riff({chunk("data", pcm16({7, 8})), fmt()}), 2, {7, 8}},
        {"a second data before the format, ignored", riff({chunk("data", pcm16({7, 8})), chunk("data", pcm16({9})), fmt()}), 2,
         {7, 8}},
        {"a second format and data, ignored", riff({fmt(), chunk("data", pcm16({7})), fmt(1, SampleRate, 24), chunk("data", Bytes(3))}),
         1, {7}},
        {"the extensible header for PCM", riff({extensibleFmt(1), chunk("data", pcm16({7, 8}))}), 2, {7, 8}},
        {"an unfinished frame at the end, dropped", riff({fmt(), chunk("data", {7, 0, 8, 0, 9})}), 2, {7, 8}},
        {"an odd last chunk without its pad byte", cut(riff({fmt(1, SampleRate, 8), chunk("data", {129, 130, 131})}), 47), 3,
         {256, 512, 768}},
        {"a RIFF size of 0, as streaming writers leave it", withRiffSize(goodFile(), 0), 5, {1, -2, 3, -4, 5}},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const std::optional<Sample> sample = readWavBytes(c.file, error);
        // ASSERT, because the lines below read through the optional. A refused file ends the test
        // here, with the reader's own reason printed.
        ASSERT_TRUE(sample) << error;
        EXPECT_EQ(sample->frames.size(), c.length);
        if (!c.frames.empty()) {
            EXPECT_EQ(sample->frames, c.frames);
        }
    }
}

struct Refused {
    const char* what;
    Bytes file;
    const char* reason;  // words the error holds
};

TEST(WavReader, RefusesAnythingElseWithAReasonInOneLine) {
    // Four good samples for the rows whose fault lies elsewhere, so that the refusal can't come
    // from the data.
    const Bytes data = chunk("data", pcm16({1, 2, 3, 4}));
    Bytes tooBig = goodFile();
    // One byte over the limit, with a good file at its front, so the size is what has to be
    // refused.
    tooBig.resize(LargestWavFile + 1);
    // Limits are tried one step outside: 7999 and 96001 Hz, and 80001 bytes where 80000 make
    // exactly ten seconds. The huge sizes matter because offset plus size can wrap in 32 bits: 44
    // + 0xFFFFFFF0 comes to 28, which would look as if it lay inside the file.
    const Refused cases[] = {
        {"an empty file", {}, "not a RIFF WAVE"},
        {"a file cut inside the RIFF header", cut(goodFile(), 11), "not a RIFF WAVE"},
        {"a file cut inside the fmt chunk", cut(goodFile(), 20), "\"fmt \" chunk runs past the end"},
        {"a file cut inside the data chunk's header", cut(goodFile(), 40), "no data chunk"},
        {"a file cut inside the data", cut(goodFile(), goodFile().size() - 1), "\"data\" chunk runs past the end"},
        {"another RIFF form", [] { Bytes b = goodFile(); std::memcpy(&b[8], "AVI ", 4); return b; }(), "not a RIFF WAVE"},
        {"big-endian RIFX", [] { Bytes b = goodFile(); std::memcpy(&b[0], "RIFX", 4); return b; }(), "not a RIFF WAVE"},
        {"a data chunk longer than the file", riff({fmt(), chunk("data", pcm16({1, 2}), 1000)}), "\"data\" chunk runs past the end"},
        {"a huge declared data size", riff({fmt(), chunk("data", pcm16({1, 2}), 0xFFFFFFF0u)}), "\"data\" chunk runs past the end"},
        {"a huge unknown chunk before the data", riff({fmt(), chunk("LIST", {1, 2}, 0xFFFFFFFFu), data}), "\"LIST\" chunk runs past"},
        {"24-bit", riff({fmt(1, SampleRate, 24), chunk("data", Bytes(12))}), "24 bits a sample"},
        {"32-bit", riff({fmt(1, SampleRate, 32), chunk("data", Bytes(16))}), "32 bits a sample"},
        {"32-bit float", riff({fmt(1, SampleRate, 32, 3), chunk("data", Bytes(16))}), "encoding 3 is not PCM"},
        {"compressed (ADPCM)", riff({fmt(1, SampleRate, 4, 2, 256), data}), "encoding 2 is not PCM"},
        {"extensible float", riff({extensibleFmt(3), data}), "not PCM"},
        {"0 channels", riff({fmt(0, SampleRate, 16, 1, 2), data}), "0 channels"},
        {"6 channels", riff({fmt(6), chunk("data", Bytes(24))}), "6 channels"},
        {"rate 0", riff({fmt(1, 0), data}), "a rate of 0 Hz"},
        {"rate just below the lowest", riff({fmt(1, LowestWavRate - 1), data}), "a rate of 7999 Hz"},
        {"rate just above the highest", riff({fmt(1, HighestWavRate + 1), data}), "a rate of 96001 Hz"},
        {"frames of the wrong size", riff({fmt(2, SampleRate, 16, 1, 2), data}), "frames of 2 bytes"},
        {"frames of 0 bytes", riff({fmt(1, SampleRate, 16, 1, 0), data}), "frames of 0 bytes"},
        {"a short fmt chunk", riff({chunk("fmt ", Bytes(14)), data}), "too short"},
        {"a short extensible fmt chunk", riff({chunk("fmt ", {0xFE, 0xFF, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0}), data}),
         "too short"},
        {"no fmt chunk", riff({data}), "no fmt chunk"},
        {"no data chunk", riff({fmt()}), "no data chunk"},
        {"an empty data chunk", riff({fmt(), chunk("data", {})}), "holds no sound"},
        {"less data than one stereo frame", riff({fmt(2), chunk("data", {1, 2, 3})}), "holds no sound"},
        {"longer than ten seconds", riff({fmt(1, 8000, 8), chunk("data", Bytes(80001, 128))}), "longer than 10 seconds"},
        {"larger than the reader takes", tooBig, "more than 8 MiB"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(readWavBytes(c.file, error));
        // Only part of the message is compared, so its wording may change around those words.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(WavWriter, WritesPlainPcmThatReadsBackTheSame) {
    // Zero, both signs and both ends of the 16-bit range. Seven frames make the 14 bytes of data
    // that the header counts below.
    const Sample sample{{0, 1, -1, 32767, -32768, 12345, -54}};
    const Bytes bytes = encodeWav(sample);
    // The 44-byte header every player knows.
    Bytes header = tagged("RIFF");
    // After the first 8 bytes come 4 for "WAVE", 24 for the fmt chunk and 8 for the data chunk's
    // header, 36 in all, and then the samples.
    put32(header, 36 + 14);
    for (const char* name : {"WAVE", "fmt "}) {
        const Bytes tag = tagged(name);
        header.insert(header.end(), tag.begin(), tag.end());
    }
    put32(header, 16);
    put16(header, 1);
    put16(header, 1);
    // Plain numbers instead of SampleRate and fmt(), so the header is checked against fixed
    // values: 22050 frames of 2 bytes make 44100 bytes a second.
    put32(header, 22050);
    put32(header, 44100);
    put16(header, 2);
    put16(header, 16);
    const Bytes dataTag = tagged("data");
    header.insert(header.end(), dataTag.begin(), dataTag.end());
    put32(header, 14);
    // ASSERT, since the iterators below step 44 bytes in and would run past the end of a shorter
    // result.
    ASSERT_EQ(bytes.size(), 44u + 14u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 44), header);
    EXPECT_EQ(Bytes(bytes.begin() + 44, bytes.end()), pcm16(sample.frames));

    const auto path = test::scratchDir("wav") / "sound.wav";
    std::string error;
    ASSERT_TRUE(writeWav(path, sample, error)) << error;
    // The file has to hold exactly what encodeWav returns, so the header checks above cover
    // writeWav as well.
    EXPECT_EQ(test::readFile(path), std::string(bytes.begin(), bytes.end()));
    const std::optional<Sample> back = readWav(path, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->frames, sample.frames);
}

// The parent folder is missing and writeWav is expected to report that, not to create it.
TEST(WavWriter, SaysWhyItCannotWrite) {
    const auto dir = test::scratchDir("wav");
    std::string error;
    EXPECT_FALSE(writeWav(dir / "no-such-folder" / "sound.wav", Sample{{1, 2}}, error));
    EXPECT_EQ(error, "cannot be written");
}

// What lies where a sound should be, other than a WAV file.
TEST(WavReader, RefusesWhatIsNoFileToRead) {
    const auto dir = test::scratchDir("wav");
    // Opening a pipe to read normally waits for a writer, and none ever comes here, so a reader
    // that opened it before checking its kind could hang the test. mkfifo fails if the name
    // already exists, so the scratch folder must not still hold an earlier pipe.
    ASSERT_EQ(mkfifo((dir / "pipe.wav").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.wav");
    Bytes tooBig = goodFile();
    tooBig.resize(LargestWavFile + 1);
    test::writeFile(dir / "big.wav", std::string(tooBig.begin(), tooBig.end()));
    // Nothing creates missing.wav. Here the whole message has to match, unlike the refusals of
    // broken bytes above.
    const std::pair<const char*, const char*> cases[] = {
        {"missing.wav", "no such file"},
        {"pipe.wav", "not a regular file"},
        {"folder.wav", "not a regular file"},
        {"big.wav", "more than 8 MiB"},
    };
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(readWav(dir / name, error));
        EXPECT_EQ(error, reason);
    }
}

}  // namespace
}  // namespace rvx::sound
