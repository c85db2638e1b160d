// The picture decoders, and Kit::loadImage copying what they decode into a layer.
#include <algorithm>
#include <array>

#include "kit/image_codec.h"
#include "kit/kit.h"
#include "quiet_platform.h"
#include "reader_checks.h"

namespace rvx::fuzz {
namespace {

// What a failed decode must leave behind.
IndexedImage sentinelImage() {
    IndexedImage image;
    image.width = 3;
    image.height = 1;
    image.pixels = {7, 8, 9};
    image.palette.fill(0x5A);
    return image;
}

bool same(const IndexedImage& a, const IndexedImage& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels && a.palette == b.palette;
}

using Decoder = bool (*)(std::span<const std::uint8_t>, IndexedImage&);
using Encoder = std::vector<std::uint8_t> (*)(const IndexedImage&);

// Corners the picture is loaded at: inside, off every edge, and far away.
constexpr std::array<std::array<int, 2>, 6> Corners = {{{0, 0}, {-7, -3}, {300, 190}, {-40000, 5}, {5, 40000}, {160, 100}}};
constexpr int Target = 3;

// Every layer filled with its own colour, to see what a load changed.
const std::array<Layer, LayerCount>& sentinelLayers() {
    static const std::array<Layer, LayerCount> layers = [] {
        std::array<Layer, LayerCount> all;
        for (int n = 0; n < LayerCount; ++n) all[n].fill(static_cast<std::uint8_t>(0xE0 + n));
        return all;
    }();
    return layers;
}

std::string checkLoadImage(Input input, const IndexedImage& decoded, bool decodedOk) {
    static QuietPlatform platform;
    static Kit kit(platform);
    const auto& sentinel = sentinelLayers();
    for (int n = 0; n < LayerCount; ++n) kit.layer(n) = sentinel[n];
    Palette palette;
    palette.fill(0x3F);
    const auto corner = Corners[input.size() % Corners.size()];
    int width = 319, height = 199;
    const InputFile file(input);
    const int status = kit.loadImage(Target, corner[0], corner[1], file.name(), palette, width, height);
    if ((status == -1) != decodedOk) return "loadImage and the decoder disagree";
    for (int n = 0; n < LayerCount; ++n) {
        if (n != Target && kit.layer(n) != sentinel[n]) {
            return "loadImage wrote outside its layer, into layer " + std::to_string(n);
        }
    }
    Layer expected = sentinel[Target];
    Palette expectedPalette;
    expectedPalette.fill(0x3F);
    int expectedWidth = 319, expectedHeight = 199;
    if (decodedOk) {
        // The picture's pixels where it covers the layer, from its corner on.
        const long long left = corner[0], top = corner[1];
        for (long long y = std::max(0LL, top); y < std::min<long long>(ScreenHeight, top + decoded.height); ++y) {
            for (long long x = std::max(0LL, left); x < std::min<long long>(ScreenWidth, left + decoded.width); ++x) {
                expected[static_cast<std::size_t>(y * ScreenWidth + x)] =
                    decoded.pixels[static_cast<std::size_t>((y - top) * decoded.width + (x - left))];
            }
        }
        for (std::size_t i = 0; i < palette.size(); ++i) expectedPalette[i] = static_cast<std::uint8_t>(decoded.palette[i] >> 2);
        expectedWidth = decoded.width;
        expectedHeight = decoded.height;
    }
    if (kit.layer(Target) != expected) return decodedOk ? "loadImage put wrong pixels into its layer" : "a failed loadImage changed its layer";
    if (palette != expectedPalette) return "loadImage's palette is not the file's divided by 4";
    if (width != expectedWidth || height != expectedHeight) return "loadImage gave the wrong size";
    return "";
}

// looksLike: decodeImage hands the input to this format's decoder.
std::string checkPicture(Input input, Decoder decode, Encoder encode, bool looksLike) {
    IndexedImage image = sentinelImage();
    const bool ok = decode(input, image);
    if (!ok) {
        if (!same(image, sentinelImage())) return "a failed decode changed the image";
    } else {
        if (!imageSizeAllowed(image.width, image.height)) return "decoded a size outside the limits";
        if (image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
            return "decoded pixels do not number width x height";
        }
        // What we decode we can write, and it reads back the same.
        IndexedImage again = sentinelImage();
        if (!decode(encode(image), again) || !same(again, image)) return "the decoded picture does not round-trip";
    }
    if (!looksLike) return "";
    IndexedImage either = sentinelImage();
    const bool eitherOk = decodeImage(input, either);
    if (eitherOk != ok || (ok && !same(either, image))) return "decodeImage disagrees with the format's decoder";
    // Pictures the size of the screen or smaller go through loadImage too; bigger ones only cost time.
    if (!ok || static_cast<long long>(image.width) * image.height <= 4 * ScreenBytes) {
        return checkLoadImage(input, image, ok);
    }
    return "";
}

}  // namespace

std::string checkPcx(Input input) {
    return checkPicture(input, decodePcx, encodePcx, !input.empty() && input[0] == 10);
}

std::string checkBmp(Input input) {
    return checkPicture(input, decodeBmp, encodeBmp, input.size() >= 2 && input[0] == 'B' && input[1] == 'M');
}

}  // namespace rvx::fuzz
