// BMP pictures: uncompressed, 8 bits a pixel, rows stored bottom-up or top-down.
#include <algorithm>
#include <cstddef>
#include <utility>

#include "kit/image_codec.h"

namespace rvx {

namespace {

constexpr std::size_t FileHeaderBytes = 14;
constexpr std::size_t InfoHeaderBytes =
    40;  // the later headers (V4, V5) start with the same fields
constexpr std::uint32_t Uncompressed = 0;
constexpr int PaletteEntries = 256;
constexpr int PixelsPerMetreAt72Dpi = 2835;

// Puts the little-endian bytes together one by one, so the host's byte order and alignment do not
// matter. Each byte is widened first, because shifting a promoted int by 24 could reach its sign
// bit. The caller must make sure that at + 3 is inside the span.
std::uint32_t read32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The bytes promote to int, so the result is 0 to 65535, never negative.
int read16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8;
}

void write32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i) & 0xFF);
    }
}

void write16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
}

// Every row is padded to a multiple of 4 bytes.
std::size_t rowStride(std::size_t width) {
    // Adding 3 and clearing the two low bits rounds up: width 5 gives 8, width 8 stays 8.
    return (width + 3) & ~std::size_t{3};
}

}  // namespace

// Works on a local image and moves it out at the end, so a false return leaves the caller's image
// as it was. The order of the checks matters: each one keeps the unsigned subtractions after it
// from wrapping around.
bool decodeBmp(std::span<const std::uint8_t> file, IndexedImage& image) {
    // These 54 bytes cover all the fixed offsets read below, the last of which ends at byte 49.
    if (file.size() < FileHeaderBytes + InfoHeaderBytes || file[0] != 'B' || file[1] != 'M') {
        return false;
    }
    const std::size_t pixelsAt = read32(file, 10);
    const std::size_t headerBytes = read32(file, 14);
    if (headerBytes < InfoHeaderBytes || headerBytes > file.size() - FileHeaderBytes) {
        return false;
    }
    // Signed fields, read through their two's-complement bit patterns.
    const long long width = static_cast<std::int32_t>(read32(file, 18));
    const long long signedHeight = static_cast<std::int32_t>(read32(file, 22));
    const int planes = read16(file, 26);
    const int bitsPerPixel = read16(file, 28);
    const std::uint32_t compression = read32(file, 30);
    const std::uint32_t coloursUsed = read32(file, 46);
    if (planes != 1 || bitsPerPixel != 8 || compression != Uncompressed) {
        return false;
    }
    // A negative height means the rows are stored top row first.
    const bool topDown = signedHeight < 0;
    // The height is already 64 bits wide, so even -2147483648 can be negated without overflow.
    const long long height = topDown ? -signedHeight : signedHeight;
    if (!imageSizeAllowed(width, height) || coloursUsed > PaletteEntries) {
        return false;
    }
    // A count of 0 stands for the full 256 entries; a smaller count fills only the first part of
    // the palette.
    const std::size_t colours = coloursUsed == 0 ? PaletteEntries : coloursUsed;
    const std::size_t paletteAt = FileHeaderBytes + headerBytes;
    // paletteAt is at most file.size(), because headerBytes was bounded above.
    if (colours * 4 > file.size() - paletteAt) {
        return false;
    }
    const std::size_t columns = static_cast<std::size_t>(width);
    const std::size_t rows = static_cast<std::size_t>(height);
    const std::size_t stride = rowStride(columns);
    // The offset is tested first, since the subtraction would wrap for one beyond the end. The
    // last row must be present with its padding as well.
    if (pixelsAt > file.size() || stride * rows > file.size() - pixelsAt) {
        return false;
    }

    IndexedImage decoded;
    decoded.width = static_cast<int>(width);
    decoded.height = static_cast<int>(height);
    for (std::size_t i = 0; i < colours; ++i) {
        // Stored blue, green, red and a spare byte.
        const std::size_t entry = paletteAt + 4 * i;
        decoded.palette[3 * i] = file[entry + 2];
        decoded.palette[3 * i + 1] = file[entry + 1];
        decoded.palette[3 * i + 2] = file[entry];
    }
    decoded.pixels.resize(columns * rows);
    for (std::size_t row = 0; row < rows; ++row) {
        // With 3 bottom-up rows, picture row 0 comes from stored row 2 and picture row 2 from
        // stored row 0.
        const std::size_t storedRow = topDown ? row : rows - 1 - row;
        const auto source =
            file.begin() + static_cast<std::ptrdiff_t>(pixelsAt + storedRow * stride);
        // Copies columns bytes, not stride, so the padding stays out of the tightly packed pixels.
        std::copy_n(source, columns,
                    decoded.pixels.begin() + static_cast<std::ptrdiff_t>(row * columns));
    }
    image = std::move(decoded);
    return true;
}

// Gives an empty vector when the size is not allowed or the pixel count does not match it.
// Otherwise the file has a 40-byte info header, all 256 palette entries and bottom-up rows, a form
// that decodeBmp accepts.
std::vector<std::uint8_t> encodeBmp(const IndexedImage& image) {
    const std::size_t columns = static_cast<std::size_t>(image.width);
    const std::size_t rows = static_cast<std::size_t>(image.height);
    if (!imageSizeAllowed(image.width, image.height) || image.pixels.size() != columns * rows) {
        return {};
    }
    const std::size_t stride = rowStride(columns);
    // 14 + 40 + 4 * 256 puts the first pixel at byte 1078.
    const std::size_t pixelsAt = FileHeaderBytes + InfoHeaderBytes + 4 * PaletteEntries;
    const std::size_t pixelBytes = stride * rows;

    // Starting from zeros takes care of the reserved header fields, the spare byte of each palette
    // entry and the row padding, none of which is written below.
    std::vector<std::uint8_t> out(pixelsAt + pixelBytes, 0);
    out[0] = 'B';
    out[1] = 'M';
    write32(out, 2, static_cast<std::uint32_t>(out.size()));
    write32(out, 10, static_cast<std::uint32_t>(pixelsAt));
    write32(out, 14, InfoHeaderBytes);
    write32(out, 18, static_cast<std::uint32_t>(image.width));
    write32(out, 22, static_cast<std::uint32_t>(image.height));  // positive: bottom row first
    write16(out, 26, 1);
    write16(out, 28, 8);
    write32(out, 30, Uncompressed);
    write32(out, 34, static_cast<std::uint32_t>(pixelBytes));
    write32(out, 38, PixelsPerMetreAt72Dpi);
    write32(out, 42, PixelsPerMetreAt72Dpi);
    write32(out, 46, PaletteEntries);
    for (std::size_t i = 0; i < PaletteEntries; ++i) {
        const std::size_t entry = FileHeaderBytes + InfoHeaderBytes + 4 * i;
        out[entry] = image.palette[3 * i + 2];
        out[entry + 1] = image.palette[3 * i + 1];
        out[entry + 2] = image.palette[3 * i];
    }
    for (std::size_t row = 0; row < rows; ++row) {
        const auto source = image.pixels.begin() + static_cast<std::ptrdiff_t>(row * columns);
        // Picture row 0 lands in the last stored row, as the positive height in the header
        // promises.
        std::copy_n(
            source, columns,
            out.begin() + static_cast<std::ptrdiff_t>(pixelsAt + (rows - 1 - row) * stride));
    }
    return out;
}

}  // namespace rvx
