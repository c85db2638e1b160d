#include "platform/png_encoder.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace rvx {
namespace {

// CRC-32 as PNG uses it: the polynomial 0x04C11DB7 taken bit-reversed (0xEDB88320), since the bits of
// each byte go in lowest first; one table entry per byte value.
constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> CrcTable = makeCrcTable();

// The CRC starts with all bits set and is inverted at the end.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = CrcTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Two running sums modulo the largest prime below 65536, the second summing the first.
std::uint32_t adler32(const std::vector<std::uint8_t>& data) {
    constexpr std::uint32_t mod = 65521;
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : data) {
        a = (a + byte) % mod;
        b = (b + a) % mod;
    }
    return (b << 16) | a;
}

void putBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void putLittleEndian16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// A chunk: data length, four-letter type, data, then the CRC of type and data.
void putChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data,
              std::size_t size) {
    putBigEndian32(out, static_cast<std::uint32_t>(size));
    const std::size_t typeStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    putBigEndian32(out, crc32(out.data() + typeStart, size + 4));
}

// A zlib stream of stored deflate blocks: each block is a header byte (1 on the last block, else 0:
// stored, no compression), its length and the length's complement (16 bits each, lowest byte
// first), then its bytes. A stored block holds at most 65535 bytes.
std::vector<std::uint8_t> zlibStored(const std::vector<std::uint8_t>& raw) {
    constexpr std::size_t maxBlock = 65535;
    // 0x78: deflate with a 32 KiB window; 0x01 makes the two bytes, read big-endian, a multiple of 31.
    std::vector<std::uint8_t> out{0x78, 0x01};
    std::size_t pos = 0;
    while (pos < raw.size()) {  // raw is never empty: each row has at least its filter byte
        const std::size_t size = std::min(maxBlock, raw.size() - pos);
        const bool last = pos + size == raw.size();
        out.push_back(last ? 1 : 0);
        putLittleEndian16(out, static_cast<std::uint32_t>(size));
        putLittleEndian16(out, static_cast<std::uint32_t>(~size & 0xFFFF));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                   raw.begin() + static_cast<std::ptrdiff_t>(pos + size));
        pos += size;
    }
    putBigEndian32(out, adler32(raw));  // of the uncompressed bytes, highest byte first
    return out;
}

}  // namespace

std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgb) {
    if (width <= 0 || height <= 0) return {};
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    if (rgb.size() / rowBytes != static_cast<std::size_t>(height) || rgb.size() % rowBytes != 0) return {};

    // Each scanline goes in behind filter byte 0 (none).
    std::vector<std::uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
    for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
        raw.push_back(0);
        const auto start = rgb.begin() + static_cast<std::ptrdiff_t>(row * rowBytes);
        raw.insert(raw.end(), start, start + static_cast<std::ptrdiff_t>(rowBytes));
    }
    const std::vector<std::uint8_t> zlib = zlibStored(raw);

    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putBigEndian32(header, static_cast<std::uint32_t>(width));
    putBigEndian32(header, static_cast<std::uint32_t>(height));
    // Bit depth 8, colour type 2 (RGB), compression 0 (deflate), filter method 0, no interlace.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    putChunk(png, "IHDR", header.data(), header.size());
    // The zlib stream may be cut into IDAT chunks anywhere; a bound keeps each chunk's length far
    // below the 2^31 a chunk may hold, however large the picture.
    constexpr std::size_t maxIdat = 1 << 20;
    for (std::size_t pos = 0; pos < zlib.size(); pos += maxIdat) {
        putChunk(png, "IDAT", zlib.data() + pos, std::min(maxIdat, zlib.size() - pos));
    }
    putChunk(png, "IEND", nullptr, 0);
    return png;
}

}  // namespace rvx
