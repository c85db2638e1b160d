// Our own PNG encoder, checked by decoding its files with libpng.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/png_encoder.h"

namespace rvx {
namespace {

// Bytes that vary from pixel to pixel and channel to channel (a linear congruential sequence).
std::vector<std::uint8_t> variedRgb(int width, int height) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    std::uint32_t state = 12345;
    for (auto& byte : rgb) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    return rgb;
}

struct Decoded {
    bool ok = false;
    std::string message;  // libpng's, when it refused the file
    std::vector<std::uint8_t> rgb;
};

// Decodes with libpng's simplified API, asking for 8-bit RGB only when the file itself is that.
Decoded decode(const std::vector<std::uint8_t>& png, int width, int height) {
    Decoded result;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) {
        result.message = image.message;
        return result;
    }
    EXPECT_EQ(image.width, static_cast<png_uint_32>(width));
    EXPECT_EQ(image.height, static_cast<png_uint_32>(height));
    EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB)) << "not 8-bit RGB without alpha";
    image.format = PNG_FORMAT_RGB;
    result.rgb.resize(PNG_IMAGE_SIZE(image));
    result.ok = png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr) != 0;
    if (!result.ok) result.message = image.message;
    png_image_free(&image);
    return result;
}

TEST(PngEncoder, LibpngReadsBackTheSamePixels) {
    struct Case {
        int width, height;
    };
    // 320x200 needs several stored blocks; 28x771 fills exactly one (771 rows of 85 bytes = 65535).
    const Case cases[] = {{1, 1}, {7, 3}, {320, 200}, {28, 771}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::vector<std::uint8_t> rgb = variedRgb(c.width, c.height);
        const Decoded decoded = decode(encodePng(c.width, c.height, rgb), c.width, c.height);
        ASSERT_TRUE(decoded.ok) << decoded.message;
        EXPECT_TRUE(decoded.rgb == rgb);
    }
}

TEST(PngEncoder, RefusesSizesThatDoNotFitThePixels) {
    struct Case {
        int width, height;
        std::size_t bytes;
    };
    const Case cases[] = {{0, 5, 0}, {5, 0, 0}, {-2, 3, 18}, {2, -3, 18}, {4, 4, 47}, {4, 4, 49}, {4, 4, 0}};
    for (const Case& c : cases) {
        EXPECT_TRUE(encodePng(c.width, c.height, std::vector<std::uint8_t>(c.bytes, 7)).empty())
            << c.width << "x" << c.height << " with " << c.bytes << " bytes";
    }
}

// libpng checks what it reads (so the read-back above vouches for our CRC-32 and Adler-32): one
// flipped bit anywhere makes it refuse the file. The whole zlib stream of a small picture is in one
// IDAT, so a flipped pixel byte meets the Adler-32 at the stream's end before the chunk's CRC.
TEST(PngEncoder, LibpngRefusesAFileWithOneBitFlipped) {
    const std::vector<std::uint8_t> png = encodePng(7, 3, variedRgb(7, 3));
    const std::string idat = "IDAT";
    const auto idatType = static_cast<std::size_t>(
        std::search(png.begin(), png.end(), idat.begin(), idat.end()) - png.begin());
    ASSERT_LT(idatType, png.size());
    struct Case {
        const char* what;
        std::size_t offset;
        const char* messageHas;  // what libpng's message must contain
    };
    const Case cases[] = {
        // Signature (8), IHDR's length and type (8), width (4), then the height's lowest byte.
        {"the height in IHDR", 8 + 8 + 4 + 3, "CRC"},
        // Past the IDAT type: the zlib header (2 bytes) and the stored block's header (5).
        {"a pixel byte", idatType + 4 + 2 + 5 + 3, ""},
        // The IDAT's CRC: just before IEND's 12 bytes.
        {"the IDAT's CRC", png.size() - 12 - 1, "CRC"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> corrupted = png;
        corrupted[c.offset] ^= 0x10;
        const Decoded decoded = decode(corrupted, 7, 3);
        EXPECT_FALSE(decoded.ok) << c.what;
        EXPECT_NE(decoded.message.find(c.messageHas), std::string::npos) << c.what << ": " << decoded.message;
    }
}

}  // namespace
}  // namespace rvx
