/*
 * Scales in two steps: every source row is stretched to the destination width in wideRows_, then
 * pairs of these wide rows are blended into the destination rows. Both steps follow tap tables
 * that say which two pixels or rows to mix and how. prepare rebuilds the tables only when a size
 * changes, so a run of pictures of one size pays just for the blending.
 */
#include "platform/sdl/picture_scaler.h"

#include <algorithm>
#include <cstring>

namespace rvx {
namespace {

// (a * (256 - w) + b * w + 128) / 256 on each of the three colour bytes; alpha stays opaque.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, int weight) {
    // This shortcut returns a with its own alpha, so the result is opaque only when the source is.
    if (weight == 0 || a == b) return a;
    const std::uint32_t keep = static_cast<std::uint32_t>(256 - weight);
    const std::uint32_t take = static_cast<std::uint32_t>(weight);
    // Red and blue share one multiplication. The weights add up to 256, so a byte reaches at most
    // 255 * 256 + 128 = 65408, which fits its 16 bits, and blue never carries into red. Mixing 0
    // and 255 at weight 64 gives (16320 + 128) >> 8 = 64.
    const std::uint32_t redBlue = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * take + 0x800080u) >> 8 & 0xFF00FFu;
    const std::uint32_t green = ((a & 0x00FF00u) * keep + (b & 0x00FF00u) * take + 0x008000u) >> 8 & 0x00FF00u;
    return 0xFF000000u | redBlue | green;
}

}  // namespace

PictureRect aspectRectangle(int width, int height) {
    PictureRect rect;
    // Cross-multiplied to stay in whole numbers: 1920x1080 compares 5760 with 4320, so the height
    // decides, giving 1440x1080 at x = 240.
    if (width * 3 >= height * 4) {
        rect.height = height;
        rect.width = height * 4 / 3;
    } else {
        rect.width = width;
        rect.height = width * 3 / 4;
    }
    rect.x = (width - rect.width) / 2;
    rect.y = (height - rect.height) / 2;
    return rect;
}

int upscaleFactor(int source, int target, int maximumSize) {
    // Rounded up: 320 to 1000 gives 4. A maximum of 1024 lowers that to 3, and the last line keeps
    // at least 1 even when the source alone exceeds the maximum.
    int factor = (target + source - 1) / source;
    if (maximumSize > 0) factor = std::min(factor, maximumSize / source);
    return std::max(factor, 1);
}

// Destination pixel d samples the upscaled picture (length U = factor * source) at
// u = (d + 1/2) * U / length - 1/2, clamped to its edges; u * 256 is worked in whole numbers and
// rounded, then the upscaled positions go back to the source pixels whose blocks they lie in.
std::vector<PictureScaler::Tap> PictureScaler::tapsFor(int sourceLength, int destinationLength) {
    const long factor = upscaleFactor(sourceLength, destinationLength);
    const long upscaled = factor * sourceLength;
    std::vector<Tap> taps(static_cast<std::size_t>(destinationLength));
    for (long d = 0; d < destinationLength; ++d) {
        // Going from 2 pixels to 3, the factor is 2 and U is 4. For d = 1 the numerator is 1152
        // and fixed is 384: upscaled positions 1 and 2, weight 128. They lie in source pixels 0
        // and 1, so the two are mixed half and half.
        const long numerator = std::max(0L, (2 * d + 1) * upscaled - destinationLength) * 128;
        const long fixed = (numerator + destinationLength / 2) / destinationLength;
        const long first = std::min(fixed >> 8, upscaled - 1);
        const long second = std::min(first + 1, upscaled - 1);
        Tap& tap = taps[static_cast<std::size_t>(d)];
        tap.first = static_cast<int>(first / factor);
        tap.second = static_cast<int>(second / factor);
        // Two positions in the same block have the same colour, and weight 0 lets scale skip the
        // blend.
        tap.weight = tap.first == tap.second ? 0 : static_cast<int>(fixed & 0xFF);
    }
    return taps;
}

void PictureScaler::prepare(const ArgbPicture& source, int width, int height) {
    if (source.width == sourceWidth_ && source.height == sourceHeight_ && width == width_ && height == height_) return;
    sourceWidth_ = source.width;
    sourceHeight_ = source.height;
    width_ = width;
    height_ = height;
    columns_ = tapsFor(source.width, width);
    rows_ = tapsFor(source.height, height);
    wideRows_.assign(static_cast<std::size_t>(source.height) * static_cast<std::size_t>(width), 0);
}

void PictureScaler::scale(const ArgbPicture& source, std::uint32_t* destination, int pitchPixels, int width,
                          int height) {
    // Past this check no length is zero; tapsFor divides by both of its lengths.
    if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0) return;
    prepare(source, width, height);
    const auto wideRow = [&](int row) { return wideRows_.data() + static_cast<std::size_t>(row) * width; };
    for (int row = 0; row < source.height; ++row) {
        const std::uint32_t* in = source.pixels.data() + static_cast<std::size_t>(row) * source.width;
        std::uint32_t* out = wideRow(row);
        for (int x = 0; x < width; ++x) {
            const Tap& tap = columns_[static_cast<std::size_t>(x)];
            out[x] = blend(in[tap.first], in[tap.second], tap.weight);
        }
    }
    for (int y = 0; y < height; ++y) {
        const Tap& tap = rows_[static_cast<std::size_t>(y)];
        std::uint32_t* out = destination + static_cast<std::size_t>(y) * pitchPixels;
        const std::uint32_t* upper = wideRow(tap.first);
        if (tap.weight == 0) {
            std::memcpy(out, upper, static_cast<std::size_t>(width) * sizeof *out);
            continue;
        }
        const std::uint32_t* lower = wideRow(tap.second);
        for (int x = 0; x < width; ++x) out[x] = blend(upper[x], lower[x], tap.weight);
    }
}

}  // namespace rvx
