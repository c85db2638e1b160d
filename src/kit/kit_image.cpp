// Kit::loadImage: a PCX or BMP file's pixels into a layer and its palette into a palette string.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "kit/file_bytes.h"
#include "kit/image_codec.h"
#include "kit/kit.h"

namespace rvx {

namespace {

// Well above the largest file a picture within the size limits can need, so a huge stray file
// is turned down instead of read into memory.
constexpr std::size_t MaxImageFileBytes = std::size_t{4} * MaxImagePixels;

// Folders, devices and pipes are no pictures either.
bool readWholeFile(const std::string& fileName, std::vector<std::uint8_t>& bytes) {
    auto read = readFileBytes(fileName, MaxImageFileBytes + 1);
    if (!read || read->size() > MaxImageFileBytes) {
        return false;
    }
    bytes = std::move(*read);
    return true;
}

}  // namespace

int Kit::loadImage(int layerIndex, int x, int y, const std::string& fileName, Palette& palette,
                   int& width, int& height) {
    std::vector<std::uint8_t> file;
    IndexedImage image;
    if (!readWholeFile(fileName, file) || !decodeImage(file, image)) {
        return 0;
    }

    // Only the part of the picture that falls inside the layer is copied; 64-bit sums because
    // the corner may be anywhere. The offsets they give lie within the picture and the layer.
    Layer& target = layer(layerIndex);
    const long long left = x;
    const long long top = y;
    const long long firstColumn = std::max(0LL, -left);
    const long long endColumn = std::min<long long>(image.width, ScreenWidth - left);
    const long long firstRow = std::max(0LL, -top);
    const long long endRow = std::min<long long>(image.height, ScreenHeight - top);
    if (firstColumn < endColumn) {
        for (long long row = firstRow; row < endRow; ++row) {
            const auto from = static_cast<std::ptrdiff_t>(row * image.width + firstColumn);
            const auto to = static_cast<std::ptrdiff_t>((top + row) * ScreenWidth + left + firstColumn);
            std::copy_n(image.pixels.begin() + from, endColumn - firstColumn, target.begin() + to);
        }
    }

    // The files hold 8-bit components; the display takes 6.
    std::transform(
        image.palette.begin(), image.palette.end(), palette.begin(),
        [](std::uint8_t component) { return static_cast<std::uint8_t>(component >> 2); });
    width = image.width;
    height = image.height;
    return -1;
}

}  // namespace rvx
