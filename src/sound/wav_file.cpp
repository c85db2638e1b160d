// Reading and writing WAV files. Every offset is checked against the bytes there are before it
// is read; sizes from the file are compared with what is left, never added to an offset first.
#include "sound/wav_file.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <string_view>

namespace rvx::sound {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint16_t PcmEncoding = 1;
constexpr std::uint16_t ExtensibleEncoding = 0xFFFE;
// The extensible format's sub-format for PCM, after its first two bytes (the encoding).
constexpr std::array<std::uint8_t, 14> PcmGuidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Little-endian, whatever the host's byte order. Nothing is checked here: the caller has made sure
// that at + 1 lies inside bytes.
std::uint16_t u16(Bytes bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more shifted by
// 24 would not fit a signed int.
std::uint32_t u32(Bytes bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

bool tagIs(Bytes bytes, std::size_t at, std::string_view tag) {
    return std::equal(tag.begin(), tag.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// A chunk's tag as it can be shown in a message.
std::string shownTag(Bytes bytes, std::size_t at) {
    std::string tag;
    for (std::size_t i = at; i < at + 4; ++i) {
        // Bytes outside printable ASCII become question marks, so a damaged tag cannot break up
        // the one-line message.
        tag += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '?';
    }
    return tag;
}

struct Format {
    int channels = 0;
    int bits = 0;
    int rate = 0;
};

// Lets through only what the later steps can handle: frameAt relies on 8 or 16 bits and one or two
// channels, resampled on a rate that is not zero. The first test that fails sets error.
std::optional<Format> readFormat(Bytes body, std::string& error) {
    if (body.size() < 16) {
        error = "the fmt chunk is too short";
        return std::nullopt;
    }
    std::uint16_t encoding = u16(body, 0);
    if (encoding == ExtensibleEncoding) {
        // The extensible layout has its sub-format in bytes 24 to 39, so the 16 bytes checked
        // above are not enough.
        if (body.size() < 40) {
            error = "the extensible fmt chunk is too short";
            return std::nullopt;
        }
        if (!std::equal(PcmGuidTail.begin(), PcmGuidTail.end(), body.begin() + 26)) {
            error = "an extensible format that is not PCM: only PCM is read";
            return std::nullopt;
        }
        // The sub-format's first two bytes hold the real encoding, which then takes the same test
        // as a plain file's.
        encoding = u16(body, 24);
    }
    const int channels = u16(body, 2);
    // Stays unsigned until the range test has passed; a value above the int range could turn
    // negative if it were cast first.
    const std::uint32_t rate = u32(body, 4);
    // The frame size must agree with the other fields: 16-bit stereo needs 2 * 16 / 8 = 4 bytes.
    // The byte rate, in bytes 8 to 11, is not looked at.
    const int blockBytes = u16(body, 12);
    const int bits = u16(body, 14);
    if (encoding != PcmEncoding) {
        error = "encoding " + std::to_string(encoding) + " is not PCM: only PCM is read";
    } else if (channels != 1 && channels != 2) {
        error = std::to_string(channels) + " channels: only mono and stereo are read";
    } else if (bits != 8 && bits != 16) {
        error = std::to_string(bits) + " bits a sample: only 8 and 16 are read";
    } else if (rate < static_cast<std::uint32_t>(LowestWavRate) || rate > static_cast<std::uint32_t>(HighestWavRate)) {
        error = "a rate of " + std::to_string(rate) + " Hz: only " + std::to_string(LowestWavRate) + " to " +
                std::to_string(HighestWavRate) + " are read";
    } else if (blockBytes != channels * bits / 8) {
        error = "frames of " + std::to_string(blockBytes) + " bytes: " + (channels == 1 ? "mono " : "stereo ") +
                std::to_string(bits) + "-bit frames take " + std::to_string(channels * bits / 8);
    } else {
        return Format{channels, bits, static_cast<int>(rate)};
    }
    return std::nullopt;
}

// One frame as a signed 16-bit mono value. The caller keeps frame below the number of whole frames
// in data.
std::int16_t frameAt(Bytes data, std::size_t frame, const Format& format) {
    int sum = 0;
    const std::size_t sampleBytes = static_cast<std::size_t>(format.bits / 8);
    for (int channel = 0; channel < format.channels; ++channel) {
        const std::size_t at = (frame * static_cast<std::size_t>(format.channels) + static_cast<std::size_t>(channel)) *
                               sampleBytes;
        // 8-bit samples are centred on 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
        // 16-bit ones are taken as signed, 0xFFFF as -1.
        sum += format.bits == 8 ? (data[at] - 128) * 256 : static_cast<std::int16_t>(u16(data, at));
    }
    // The sum is an int, so two channels at full level do not overflow. The division rounds toward
    // zero: -3 and 0 average to -1.
    return static_cast<std::int16_t>(sum / format.channels);
}

// Straight lines between the source's frames, read at SampleRate; the length rounded.
std::vector<std::int16_t> resampled(std::vector<std::int16_t> source, int rate) {
    // An empty source must leave here, as frames - 1 would be -1 and used as an index below.
    if (rate == SampleRate || source.empty()) {
        return source;
    }
    const auto frames = static_cast<std::int64_t>(source.size());
    // Adding rate / 2 rounds to the nearest length: 3 frames at twice SampleRate make 2. The
    // minimum of 1 keeps a very short sound from vanishing.
    const std::int64_t length = std::max<std::int64_t>(1, (frames * SampleRate + rate / 2) / rate);
    std::vector<std::int16_t> out(static_cast<std::size_t>(length));
    for (std::int64_t i = 0; i < length; ++i) {
        // Counted in parts of 1 / SampleRate of a source frame: the quotient is the frame before,
        // the remainder the way toward the next. At half SampleRate, output 1 lies midway between
        // frames 0 and 1, so values 0 and 100 give 50.
        const std::int64_t position = i * rate;
        const std::int64_t before = std::min(position / SampleRate, frames - 1);
        // At the end of the source there is no next frame, so the last one is held.
        const std::int64_t after = std::min(before + 1, frames - 1);
        const std::int64_t a = source[static_cast<std::size_t>(before)];
        const std::int64_t b = source[static_cast<std::size_t>(after)];
        out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(a + (b - a) * (position % SampleRate) / SampleRate);
    }
    return out;
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void putTag(std::vector<std::uint8_t>& out, std::string_view tag) { out.insert(out.end(), tag.begin(), tag.end()); }

}  // namespace

// Walks the chunks until it has a format and the data, in whichever order they come, then mixes to
// mono and resamples last. data is only a view into bytes, so no sound is copied before the checks
// have passed.
std::optional<Sample> readWavBytes(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.size() > LargestWavFile) {
        error = "more than " + std::to_string(LargestWavFile >> 20) + " MiB";
        return std::nullopt;
    }
    // These twelve bytes are the RIFF tag, its size and the WAVE tag. The size is not used; the
    // bytes present set the bounds.
    if (bytes.size() < 12 || !tagIs(bytes, 0, "RIFF") || !tagIs(bytes, 8, "WAVE")) {
        error = "not a RIFF WAVE file";
        return std::nullopt;
    }
    std::optional<Format> format;
    std::optional<Bytes> data;
    // A chunk header takes eight bytes; a shorter remainder is ignored. Chunks after the second of
    // the two wanted ones are not examined.
    for (std::size_t at = 12; at + 8 <= bytes.size() && !(format && data);) {
        const std::size_t bodyAt = at + 8;
        const std::uint32_t size = u32(bytes, at + 4);
        // The loop condition keeps bodyAt within the file, so this subtraction cannot wrap.
        if (size > bytes.size() - bodyAt) {
            error = "the \"" + shownTag(bytes, at) + "\" chunk runs past the end of the file";
            return std::nullopt;
        }
        const Bytes body = bytes.subspan(bodyAt, size);
        if (tagIs(bytes, at, "fmt ") && !format) {
            format = readFormat(body, error);
            if (!format) {
                return std::nullopt;
            }
        } else if (tagIs(bytes, at, "data") && !data) {
            data = body;
        }
        // Chunks of an odd size are followed by a pad byte; the last one may lack it.
        at = bodyAt + size + (size & 1u);
    }
    if (!format) {
        error = "no fmt chunk";
        return std::nullopt;
    }
    if (!data) {
        error = "no data chunk";
        return std::nullopt;
    }
    // Rounds down, so an unfinished last frame is dropped: 7 bytes of 16-bit stereo make one
    // frame. readFormat has ruled out a divisor of zero.
    const std::size_t frames = data->size() / static_cast<std::size_t>(format->channels * format->bits / 8);
    if (frames == 0) {
        error = "the data chunk holds no sound";
        return std::nullopt;
    }
    // Measured at the file's own rate, before resampling: at 8000 Hz exactly 80000 frames still
    // pass.
    if (frames > static_cast<std::size_t>(format->rate) * LongestWavSeconds) {
        error = "longer than " + std::to_string(LongestWavSeconds) + " seconds";
        return std::nullopt;
    }
    std::vector<std::int16_t> mono(frames);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        mono[frame] = frameAt(*data, frame, *format);
    }
    return Sample{resampled(std::move(mono), format->rate)};
}

std::optional<Sample> readWav(const std::filesystem::path& path, std::string& error) {
    std::error_code failure;
    const auto status = std::filesystem::status(path, failure);
    if (!std::filesystem::exists(status)) {
        error = "no such file";
        return std::nullopt;
    }
    // A folder, a pipe or a device: nothing to read, or nothing that ends.
    if (!std::filesystem::is_regular_file(status)) {
        error = "not a regular file";
        return std::nullopt;
    }
    // If the size cannot be had, the read below stops at LargestWavFile + 1 bytes, and
    // readWavBytes refuses a file that fills them.
    const std::uintmax_t size = std::filesystem::file_size(path, failure);
    if (!failure && size > LargestWavFile) {
        error = "more than " + std::to_string(LargestWavFile >> 20) + " MiB";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return std::nullopt;
    }
    // One byte more than the size it had (or than the limit): a file that grows meanwhile is read no
    // further than that.
    std::vector<std::uint8_t> bytes(failure ? LargestWavFile + 1 : static_cast<std::size_t>(size) + 1);
    // Asking for more than is expected normally ends in a short read, which sets eof and fail but
    // not bad. So only bad counts as an error, and gcount says how much arrived.
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) {
        error = "cannot be read";
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return readWavBytes(bytes, error);
}

std::vector<std::uint8_t> encodeWav(const Sample& sample) {
    // What follows the RIFF size field up to the first frame: WAVE 4, the fmt chunk 8 + 16, the
    // data chunk's header 8.
    constexpr std::uint32_t HeaderAfterRiff = 36;
    // A frame takes two bytes, so this bound keeps both dataBytes and the RIFF size, 36 more,
    // within 32 bits.
    if (sample.frames.size() > (0xFFFFFFFFu - HeaderAfterRiff) / 2) {
        return {};
    }
    const auto dataBytes = static_cast<std::uint32_t>(sample.frames.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(HeaderAfterRiff + 8 + dataBytes);
    putTag(out, "RIFF");
    put32(out, HeaderAfterRiff + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, PcmEncoding);
    put16(out, 1);
    put32(out, SampleRate);
    put32(out, SampleRate * 2);
    put16(out, 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    for (const std::int16_t frame : sample.frames) {
        put16(out, static_cast<std::uint16_t>(frame));
    }
    return out;
}

bool writeWav(const std::filesystem::path& path, const Sample& sample, std::string& error) {
    const std::vector<std::uint8_t> bytes = encodeWav(sample);
    // A sample without frames still encodes to a header, so empty can only mean too long.
    if (bytes.empty()) {
        error = "the sound is too long for a WAV file";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out what is still buffered, so the test below sees a late failure as well as
    // a failed open.
    out.close();
    if (!out) {
        error = "cannot be written";
        return false;
    }
    return true;
}

}  // namespace rvx::sound
