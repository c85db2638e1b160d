// The level file chunk scan and encoder.
#include "levels/level_file.h"

#include <algorithm>

namespace rvx {

namespace {

// Our files carry this in the header so that a person looking at the bytes knows what they are.
constexpr std::string_view HeaderSignature = "Rotorvex 2 level\x1a";

std::int32_t readLength(std::span<const std::uint8_t> file, std::int64_t offset) {
    std::uint32_t value = 0;
    // Goes from the last byte to the first, so the first ends up lowest: bytes 4, 1, 0, 0 give
    // 260.
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | levelByteAt(file, offset + i);
    }
    return static_cast<std::int32_t>(value);
}

void appendChunkHeader(std::vector<std::uint8_t>& out, std::string_view tag, std::uint32_t length) {
    out.insert(out.end(), tag.begin(), tag.end());
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(length >> (8 * i) & 0xFF));
    }
}

}  // namespace

bool chunkTagIs(const LevelChunk& chunk, std::string_view tag) {
    // The sizes must be compared first: std::equal reads as many characters from the chunk's tag
    // as the given tag has.
    return tag.size() == chunk.tag.size() && std::equal(tag.begin(), tag.end(), chunk.tag.begin());
}

std::uint8_t levelByteAt(std::span<const std::uint8_t> file, std::int64_t offset) {
    if (offset < 0 || offset >= static_cast<std::int64_t>(file.size())) {
        return 0;
    }
    return file[static_cast<std::size_t>(offset)];
}

void scanLevelChunks(std::span<const std::uint8_t> file,
                     const std::function<void(const LevelChunk&)>& onChunk) {
    const auto fileLength = static_cast<std::int64_t>(file.size());
    std::int64_t pos = LevelHeaderBytes;
    while (true) {
        LevelChunk chunk{};
        for (int i = 0; i < 4; ++i) {
            chunk.tag[static_cast<std::size_t>(i)] = static_cast<char>(levelByteAt(file, pos + i));
        }
        pos += 4;
        chunk.length = readLength(file, pos);
        pos += 4;
        chunk.dataOffset = pos;
        // The callback runs before the length is checked, so it also receives "FEND" and a chunk
        // with a negative length.
        onChunk(chunk);
        // A negative length would walk backwards and could revisit the same chunk for ever.
        if (chunk.length < 0) {
            return;
        }
        // The position has 64 bits, so adding a length near the 32-bit limit cannot overflow it.
        pos += chunk.length;
        // A single byte left after a chunk ends the scan; with two left, another header is read,
        // its missing bytes as 0.
        if (chunkTagIs(chunk, "FEND") || fileLength <= pos + 1) {
            return;
        }
    }
}

// The result has 4,056 bytes plus the name: 32 of header, three chunk headers of 8, and the 4,000
// of the grid. A name of 10 bytes gives 4,066.
std::vector<std::uint8_t> encodeLevelFile(std::string_view name, const BloxGrid& blox) {
    std::vector<std::uint8_t> out(LevelHeaderBytes, 0);
    // The signature must fit in the header; the bytes after it stay 0.
    std::copy(HeaderSignature.begin(), HeaderSignature.end(), out.begin());
    appendChunkHeader(out, "NAME", static_cast<std::uint32_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    appendChunkHeader(out, "BLOX", BloxBytes);
    out.insert(out.end(), blox.begin(), blox.end());
    appendChunkHeader(out, "FEND", 0);
    return out;
}

}  // namespace rvx
