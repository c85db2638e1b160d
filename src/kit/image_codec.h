// PCX and BMP pictures of 8-bit palette indexes: decoding from a file's bytes, and encoding.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace rvx {

// The largest picture the decoders accept, so a damaged header cannot make us allocate gigabytes.
constexpr int MaxImageSide = 16384;
constexpr long long MaxImagePixels = 64LL << 20;

// True for a picture of at least 1x1 within the limits above.
bool imageSizeAllowed(long long width, long long height);

// Components as the files hold them, 8 bits each.
using FilePalette = std::array<std::uint8_t, 768>;

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width x height, top row first
    FilePalette palette{};             // entries a file does not hold are black
};

// False (and image untouched) when the bytes are not a picture of that kind, or are cut short.
bool decodePcx(std::span<const std::uint8_t> file, IndexedImage& image);
bool decodeBmp(std::span<const std::uint8_t> file, IndexedImage& image);
// Either of the two, told apart by their first bytes.
bool decodeImage(std::span<const std::uint8_t> file, IndexedImage& image);

// Both encoders give an empty vector for an image of no pixels, over the size limits, or whose
// pixels do not number width x height.
// PCX version 5, run-length encoded, one 8-bit plane, the 256-colour palette after marker 12.
std::vector<std::uint8_t> encodePcx(const IndexedImage& image);
// Uncompressed 8-bit BMP, rows bottom-up, a 256-entry palette.
std::vector<std::uint8_t> encodeBmp(const IndexedImage& image);

}  // namespace rvx
