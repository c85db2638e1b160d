// The PCX and BMP codecs and Kit::loadImage: fixtures written byte by byte, round trips, damaged
// files, and clipping at the layer's edges.
#include <gtest/gtest.h>

#include "support/null_platform.h"
#include "support/program.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kit/image_codec.h"
#include "kit/kit.h"

namespace rvx {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian, low byte first, as both formats store their numbers. It overwrites in place and
// does not grow the vector, so at + 1 must already be inside it.
void put16(Bytes& bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
}

// Low half first: 60000, which is 0xEA60, becomes 60 EA 00 00.
void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    put16(bytes, at, value & 0xFFFF);
    put16(bytes, at + 2, value >> 16);
}

std::uint32_t get16(const Bytes& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8;
}

std::uint32_t get32(const Bytes& bytes, std::size_t at) {
    // get16 returns an unsigned 32-bit value, so shifting the upper half left by 16 cannot
    // overflow a signed int.
    return get16(bytes, at) | get16(bytes, at + 2) << 16;
}

// Varied components, none of them 12 (the PCX palette marker), so that a file cut short never
// finds a marker by chance.
FilePalette samplePalette() {
    FilePalette palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // The formula does hit 12: i = 73 gives 524, which is 12 modulo 256, and so does each
        // later i that is 256 further on. Those entries become 11.
        palette[i] = static_cast<std::uint8_t>((i * 7 + 13) % 256);
        if (palette[i] == 12) {
            palette[i] = 11;
        }
    }
    return palette;
}

// A PCX file with the header fields set one by one; the data is the run-length stream as given.
Bytes handPcx(int xMin, int yMin, int xMax, int yMax, int bytesPerLine, const Bytes& data) {
    // The header is 128 bytes, and fields not set below stay zero.
    Bytes file(128, 0);
    file[0] = 10;  // manufacturer
    file[1] = 5;   // version
    file[2] = 1;   // run-length encoded
    file[3] = 8;   // bits per pixel
    put16(file, 4, static_cast<std::uint32_t>(xMin));
    put16(file, 6, static_cast<std::uint32_t>(yMin));
    put16(file, 8, static_cast<std::uint32_t>(xMax));
    put16(file, 10, static_cast<std::uint32_t>(yMax));
    file[65] = 1;  // planes
    put16(file, 66, static_cast<std::uint32_t>(bytesPerLine));
    file.insert(file.end(), data.begin(), data.end());
    // The marker byte stands right before the 768 palette bytes, so it is found 769 bytes from the
    // end of the file.
    file.push_back(12);
    const FilePalette palette = samplePalette();
    file.insert(file.end(), palette.begin(), palette.end());
    return file;
}

// 3x2 at window (10, 20)-(12, 21), lines padded to 4 bytes. The run C3 09 covers the first line's
// padding and two pixels of the second line; the last run goes past the end of the picture.
const Bytes PcxRuns = {0x05, 0xC1, 0xC8, 0x07, 0xC3, 0x09, 0x08, 0xC3, 0x00};
// A byte with its two top bits set is a run count in the low six bits, so 200 itself needs the run
// C1 C8. The stream unpacks to 5 200 7 and padding 9 for the first line, then 9 9 8 and padding 0
// for the second; the last run holds two zeros more than that line needs.
const Bytes PcxRunsPixels = {5, 200, 7, 9, 9, 8};
Bytes pcxFixture() {
    // Window corners are inclusive: 12 - 10 + 1 gives width 3 and 21 - 20 + 1 gives height 2.
    return handPcx(10, 20, 12, 21, 4, PcxRuns);
}

// The BMP fixture's picture, 3x2, top row first; 20 and 255 lie beyond a 16-entry palette.
const Bytes BmpPixels = {1, 2, 20, 15, 0, 255};

// One way of laying out the same 3x2 picture. coloursUsed goes into the header as it stands and
// also sets how many palette entries are written, with 0 written as 256 entries.
struct BmpLayout {
    const char* name;
    bool topDown;
    // Size of the info header alone; the 14-byte file header comes before it.
    std::uint32_t headerBytes;
    std::uint32_t coloursUsed;  // 0: all 256
    std::size_t gapBeforePixels;
};

// Palette entry i is stored as blue 3i+1, green 3i+2, red 3i, then a spare byte; rows are padded
// with 0xAA so a decoder that reads the padding shows it.
Bytes handBmp(const BmpLayout& layout) {
    const std::uint32_t colours = layout.coloursUsed == 0 ? 256 : layout.coloursUsed;
    // Zero filling also sets the compression field at offset 30 to 0, meaning uncompressed, and
    // blanks whatever a longer header holds beyond the fields set here.
    Bytes file(14 + layout.headerBytes, 0);
    file[0] = 'B';
    file[1] = 'M';
    put32(file, 14, layout.headerBytes);
    put32(file, 18, 3);
    // A negative height marks rows stored top first; a positive one means the bottom row comes
    // first.
    put32(file, 22, layout.topDown ? static_cast<std::uint32_t>(-2) : 2);
    put16(file, 26, 1);
    put16(file, 28, 8);
    put32(file, 46, layout.coloursUsed);
    // With 256 entries the components wrap at a byte: entry 100 has red 300 - 256 = 44. The test's
    // expected values are cast the same way.
    for (std::uint32_t i = 0; i < colours; ++i) {
        file.insert(file.end(),
                    {static_cast<std::uint8_t>(3 * i + 1), static_cast<std::uint8_t>(3 * i + 2),
                     static_cast<std::uint8_t>(3 * i), 0});
    }
    // The filler value is not in the picture, so a decoder that takes the pixels to start right
    // after the palette, ignoring the offset field, gives wrong pixels.
    file.insert(file.end(), layout.gapBeforePixels, 0x77);
    // The size at this moment is the pixel offset, so this has to run after the palette and gap
    // are added and before the rows are. For 16 colours and no gap it is 14 + 40 + 64 = 118.
    put32(file, 10, static_cast<std::uint32_t>(file.size()));
    const Bytes top = {1, 2, 20, 0xAA};
    const Bytes bottom = {15, 0, 255, 0xAA};
    for (const Bytes* row :
         layout.topDown ? std::vector{&top, &bottom} : std::vector{&bottom, &top}) {
        file.insert(file.end(), row->begin(), row->end());
    }
    // Written last, since the field holds the size of the whole file: 118 + 8 = 126 for the
    // 16-colour layout.
    put32(file, 2, static_cast<std::uint32_t>(file.size()));
    return file;
}

const BmpLayout Bmp16Colours = {"bottom-up, 40-byte header, 16 colours", false, 40, 16, 0};

// A picture with varied pixels, values of 192 and over, and a row of one colour longer than a
// PCX run can hold.
IndexedImage patterned(int width, int height) {
    IndexedImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Row 1 and each third row after it hold only 200, a value PCX cannot store as a bare
            // byte. A run holds at most 63, so a row of 129 takes at least three runs. The other
            // rows wrap at 256.
            image.pixels.push_back(y % 3 == 1 ? 200 : static_cast<std::uint8_t>(x * x + 37 * y));
        }
    }
    image.palette = samplePalette();
    return image;
}

// Stands for whatever the caller had before a failed decode. Its size, pixels and palette differ
// from both fixtures, so even a partly written result shows.
IndexedImage sentinelImage() {
    IndexedImage image;
    image.width = 2;
    image.height = 1;
    image.pixels = {7, 7};
    image.palette.fill(0x55);
    return image;
}

void expectSameImage(const IndexedImage& actual, const IndexedImage& expected) {
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.height, expected.height);
    EXPECT_EQ(actual.pixels, expected.pixels);
    EXPECT_EQ(actual.palette, expected.palette);
}

TEST(ImageCodec, RoundTripsThroughBothFormats) {
    // The odd widths force line padding in both formats, 129 is too long for one or two PCX runs,
    // and 321 does not fit in a single byte.
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {3, 2}, {7, 5}, {129, 3}, {321, 4}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const IndexedImage original = patterned(width, height);

        const Bytes pcx = encodePcx(original);
        ASSERT_FALSE(pcx.empty());
        EXPECT_EQ(get16(pcx, 66), static_cast<std::uint32_t>(width + width % 2));  // even lines
        // Offset 12 is the horizontal resolution in dots per inch.
        EXPECT_EQ(get16(pcx, 12), 72u);
        IndexedImage fromPcx;
        ASSERT_TRUE(decodePcx(pcx, fromPcx));
        expectSameImage(fromPcx, original);

        const Bytes bmp = encodeBmp(original);
        ASSERT_FALSE(bmp.empty());
        // File header, info header and 256 palette entries of four bytes, 1078 bytes together.
        EXPECT_EQ(get32(bmp, 10), 14u + 40 + 1024);
        EXPECT_EQ(get32(bmp, 22), static_cast<std::uint32_t>(height));  // bottom-up
        // Rows are rounded up to a multiple of 4 bytes: 7x5 takes 8 bytes a row, so the file is
        // 1078 + 40 = 1118 bytes.
        EXPECT_EQ(bmp.size(), 1078u + static_cast<std::size_t>((width + 3) / 4 * 4 * height));
        IndexedImage fromBmp;
        ASSERT_TRUE(decodeBmp(bmp, fromBmp));
        expectSameImage(fromBmp, original);
    }
}

TEST(ImageCodec, EncodersRefuseImagesWithoutPixels) {
    // Size and pixel count must agree: this image claims 4x4 but holds 15 pixels. The other case
    // is a default-constructed image.
    IndexedImage mismatched = patterned(4, 4);
    mismatched.pixels.pop_back();
    for (const IndexedImage& image : {IndexedImage{}, mismatched}) {
        EXPECT_TRUE(encodePcx(image).empty());
        EXPECT_TRUE(encodeBmp(image).empty());
    }
}

TEST(ImageCodec, PcxHonoursWindowPaddingAndRunsAcrossLines) {
    IndexedImage image;
    ASSERT_TRUE(decodePcx(pcxFixture(), image));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels, PcxRunsPixels);
    EXPECT_EQ(image.palette, samplePalette());
}

TEST(ImageCodec, BmpLayouts) {
    const BmpLayout layouts[] = {
        Bmp16Colours,
        {"top-down, V5 header, 0 meaning 256 colours", true, 124, 0, 0},
        {"bottom-up, V4 header, a gap before the pixels", false, 108, 256, 10},
    };
    for (const BmpLayout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        IndexedImage image;
        ASSERT_TRUE(decodeBmp(handBmp(layout), image));
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(image.pixels, BmpPixels);
        // Entries past those the file holds must come out as black, and the file's blue, green,
        // red order must be turned into red, green, blue.
        const std::size_t held = layout.coloursUsed == 0 ? 256 : layout.coloursUsed;
        for (std::size_t i = 0; i < 256; ++i) {
            const bool inFile = i < held;
            EXPECT_EQ(image.palette[3 * i], inFile ? static_cast<std::uint8_t>(3 * i) : 0) << i;
            EXPECT_EQ(image.palette[3 * i + 1], inFile ? static_cast<std::uint8_t>(3 * i + 2) : 0)
                << i;
            EXPECT_EQ(image.palette[3 * i + 2], inFile ? static_cast<std::uint8_t>(3 * i + 1) : 0)
                << i;
        }
    }
}

TEST(ImageCodec, DecodeImageTellsTheFormatsApart) {
    IndexedImage image;
    EXPECT_TRUE(decodeImage(pcxFixture(), image));
    EXPECT_EQ(image.pixels, PcxRunsPixels);
    EXPECT_TRUE(decodeImage(handBmp(Bmp16Colours), image));
    EXPECT_EQ(image.pixels, BmpPixels);
    Bytes unknown = pcxFixture();
    // The file now starts with neither the PCX byte 10 nor the letters BM, although the rest is
    // still a sound PCX.
    unknown[0] = 'P';
    EXPECT_FALSE(decodeImage(unknown, image));
    EXPECT_FALSE(decodeImage(Bytes{}, image));
}

// One way to spoil a fixture. apply edits the file's bytes in place and may also shorten it.
struct Damage {
    const char* name;
    bool pcx;  // else the BMP fixture
    std::function<void(Bytes&)> apply;
};

TEST(ImageCodec, DamagedFilesFailAndLeaveTheImageAlone) {
    // Both helpers return a function that captures the count by value, because it runs later,
    // after the helper's own argument is gone.
    const auto cutTo = [](std::size_t kept) { return [kept](Bytes& file) { file.resize(kept); }; };
    const auto cutBy = [](std::size_t dropped) {
        return [dropped](Bytes& file) { file.resize(file.size() - dropped); };
    };
    // Sets a window starting at (0, 0) and a line length to match, so the header agrees with
    // itself and only the size is at fault. 60000x60000 is 3.6 billion pixels, more than a signed
    // 32-bit int holds, and 16384x4096 would need 64 MiB out of a nine-byte stream.
    const auto pcxSize = [](std::uint32_t width, std::uint32_t height) {
        return [width, height](Bytes& file) {
            put16(file, 4, 0);
            put16(file, 6, 0);
            put16(file, 8, width - 1);
            put16(file, 10, height - 1);
            put16(file, 66, width);
        };
    };
    // Each entry breaks one thing in an otherwise good file. Window inside out puts xMax 9 below
    // xMin 10. Erasing data bytes 6 to 8 leaves 05 C1 C8 07 C3 09, which ends one pixel short;
    // erasing from byte 5 leaves the count C3 without a value. For BMP, an offset of size - 4
    // leaves room for one of the two rows, and cutting at 14 + 40 + 20 keeps five of 16 palette
    // entries.
    const Damage damages[] = {
        {"PCX version 3", true, [](Bytes& f) { f[1] = 3; }},
        {"PCX unencoded", true, [](Bytes& f) { f[2] = 0; }},
        {"PCX 4 bits", true, [](Bytes& f) { f[3] = 4; }},
        {"PCX 3 planes", true, [](Bytes& f) { f[65] = 3; }},
        {"PCX without palette marker", true, [](Bytes& f) { f[f.size() - 769] = 0; }},
        {"PCX window inside out", true, [](Bytes& f) { put16(f, 8, 9); }},
        {"PCX lines shorter than the width", true, [](Bytes& f) { put16(f, 66, 2); }},
        {"PCX 60000x60000", true, pcxSize(60000, 60000)},
        {"PCX 16384x4096 in a few bytes", true, pcxSize(16384, 4096)},
        {"PCX data ending after a whole run, palette intact", true,
         [](Bytes& f) { f.erase(f.begin() + 128 + 6, f.begin() + 128 + 9); }},
        {"PCX data ending between a run's count and value", true,
         [](Bytes& f) { f.erase(f.begin() + 128 + 5, f.begin() + 128 + 9); }},
        {"PCX cut in the header", true, cutTo(1)},
        {"PCX cut before the header ends", true, cutTo(100)},
        {"PCX cut in the pixels", true, cutTo(128 + 4)},
        {"PCX cut in the palette", true, cutBy(300)},
        {"PCX without the palette's last byte", true, cutBy(1)},
        {"BMP run-length compressed", false, [](Bytes& f) { put32(f, 30, 1); }},
        {"BMP 24 bits", false, [](Bytes& f) { put16(f, 28, 24); }},
        {"BMP 2 planes", false, [](Bytes& f) { put16(f, 26, 2); }},
        {"BMP 12-byte core header", false, [](Bytes& f) { put32(f, 14, 12); }},
        {"BMP header longer than the file", false, [](Bytes& f) { put32(f, 14, 100000); }},
        {"BMP width 0", false, [](Bytes& f) { put32(f, 18, 0); }},
        {"BMP negative width", false,
         [](Bytes& f) { put32(f, 18, static_cast<std::uint32_t>(-3)); }},
        {"BMP height 0", false, [](Bytes& f) { put32(f, 22, 0); }},
        {"BMP most negative height", false, [](Bytes& f) { put32(f, 22, 0x80000000u); }},
        {"BMP 60000x60000", false,
         [](Bytes& f) {
             put32(f, 18, 60000);
             put32(f, 22, 60000);
         }},
        {"BMP 300 colours", false, [](Bytes& f) { put32(f, 46, 300); }},
        {"BMP 256 colours claimed, 16 held", false, [](Bytes& f) { put32(f, 46, 256); }},
        {"BMP pixels beyond the end", false,
         [](Bytes& f) { put32(f, 10, static_cast<std::uint32_t>(f.size() + 1)); }},
        {"BMP rows running off the end", false,
         [](Bytes& f) { put32(f, 10, static_cast<std::uint32_t>(f.size() - 4)); }},
        {"BMP cut in the file header", false, cutTo(2)},
        {"BMP cut in the info header", false, cutTo(30)},
        {"BMP cut in the palette", false, cutTo(14 + 40 + 20)},
        {"BMP cut in the pixels", false, cutBy(5)},
        {"BMP without the last row's padding", false, cutBy(1)},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // A fresh fixture each time, so that damage does not add up from one case to the next.
        Bytes file = damage.pcx ? pcxFixture() : handBmp(Bmp16Colours);
        damage.apply(file);
        IndexedImage image = sentinelImage();
        EXPECT_FALSE(decodeImage(file, image));
        // Returning false is not enough: the decoder must not have written to its output before
        // finding the fault.
        expectSameImage(image, sentinelImage());
    }
}

// Each layer starts with its own fill value, so a write to the wrong layer shows. The palette
// starts at 0x3F, the largest value a component can have after division by four.
class LoadImageTest : public ::testing::Test {
protected:
    LoadImageTest() {
        for (int n = 0; n < LayerCount; ++n) {
            kit_.layer(n).fill(static_cast<std::uint8_t>(0xE0 + n));
        }
        palette_.fill(0x3F);
    }

    std::string writeFile(const std::string& name, const Bytes& bytes) {
        const std::string path = (folder_ / name).string();
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before its path is handed to a reader.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::filesystem::path folder_ = test::scratchDir("kit-image");
    NullPlatform platform_;
    // Built from platform_, so it must stay declared after it: members are constructed in order of
    // declaration and destroyed in reverse.
    Kit kit_{platform_};
    Palette palette_{};
    // Neither 319 nor 199 is the size of a picture used in these tests, so it shows whether
    // loadImage wrote the size or left it alone.
    int width_ = 319;
    int height_ = 199;
};

TEST_F(LoadImageTest, ClipsAtEveryEdgeAndTouchesNothingElse) {
    struct Placement {
        int width, height, x, y;
        bool pcx;
    };
    // The 330x210 pictures start inside and run past the right and bottom edges. At (-3, -2) the
    // picture shows only from its column 3 and row 2. At (-10, 0) and (0, -5) it ends before the
    // first column or row, so nothing is drawn, yet the load still has to succeed.
    const Placement placements[] = {
        {330, 210, 5, 5, true},  {330, 210, 5, 5, false}, {7, 5, -3, -2, true},
        {7, 5, 317, 197, false}, {7, 5, 400, 10, true},   {7, 5, -10, 0, false},
        {7, 5, 0, -5, true},     {320, 200, 0, 0, false},
    };
    constexpr int Target = 3;
    for (const Placement& p : placements) {
        SCOPED_TRACE(std::to_string(p.width) + "x" + std::to_string(p.height) + " at " +
                     std::to_string(p.x) + "," + std::to_string(p.y) + (p.pcx ? " pcx" : " bmp"));
        const IndexedImage picture = patterned(p.width, p.height);
        const std::string path = writeFile(p.pcx ? "clip.pcx" : "clip.bmp",
                                           p.pcx ? encodePcx(picture) : encodeBmp(picture));
        // The previous placement painted the target layer, so the fills are set again.
        for (int n = 0; n < LayerCount; ++n) {
            kit_.layer(n).fill(static_cast<std::uint8_t>(0xE0 + n));
        }

        // Success is -1 and failure is 0.
        EXPECT_EQ(kit_.loadImage(Target, p.x, p.y, path, palette_, width_, height_), -1);
        // The size reported is that of the whole picture, not of the part that was visible.
        EXPECT_EQ(width_, p.width);
        EXPECT_EQ(height_, p.height);
        Layer expected;
        for (int y = 0; y < ScreenHeight; ++y) {
            for (int x = 0; x < ScreenWidth; ++x) {
                // The expected layer is worked out from the screen side, pixel by pixel, with no
                // clipping arithmetic to share a mistake with. For the 7x5 picture at (-3, -2),
                // screen pixel (0, 0) is picture pixel (3, 2), index 2 * 7 + 3 = 17.
                const int px = x - p.x;
                const int py = y - p.y;
                const bool covered = px >= 0 && px < p.width && py >= 0 && py < p.height;
                expected[y * ScreenWidth + x] =
                    covered ? picture.pixels[py * p.width + px] : 0xE0 + Target;
            }
        }
        EXPECT_TRUE(kit_.layer(Target) == expected);
        for (int n = 0; n < LayerCount; ++n) {
            if (n != Target) {
                Layer untouched;
                untouched.fill(static_cast<std::uint8_t>(0xE0 + n));
                EXPECT_TRUE(kit_.layer(n) == untouched) << "layer " << n;
            }
        }
    }
}

TEST_F(LoadImageTest, PaletteIsDividedByFourAndMissingEntriesBecomeBlack) {
    IndexedImage picture = patterned(2, 2);
    for (std::size_t i = 0; i < picture.palette.size(); ++i) {
        // Runs through all 256 byte values, so the rounding is checked too: 255 to 252 all become
        // 63, and 251 becomes 62.
        picture.palette[i] = static_cast<std::uint8_t>(255 - i % 256);
    }
    ASSERT_EQ(kit_.loadImage(0, 0, 0, writeFile("full.pcx", encodePcx(picture)), palette_, width_,
                             height_),
              -1);
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        EXPECT_EQ(palette_[i], (255 - i % 256) >> 2) << i;
    }

    // Filled again with a non-zero value, so entries 16 to 255 are black only if loadImage writes
    // them.
    palette_.fill(0x3F);
    ASSERT_EQ(kit_.loadImage(0, 0, 0, writeFile("sixteen.bmp", handBmp(Bmp16Colours)), palette_,
                             width_, height_),
              -1);
    for (std::size_t i = 0; i < 256; ++i) {
        const bool inFile = i < 16;
        // Entry 15 is stored as red 45, green 47 and blue 46, and each becomes 11 after division.
        // No component wraps with 16 entries.
        EXPECT_EQ(palette_[3 * i], inFile ? 3 * i / 4 : 0) << i;
        EXPECT_EQ(palette_[3 * i + 1], inFile ? (3 * i + 2) / 4 : 0) << i;
        EXPECT_EQ(palette_[3 * i + 2], inFile ? (3 * i + 1) / 4 : 0) << i;
    }
}

TEST_F(LoadImageTest, FailureChangesNothing) {
    Bytes cut = pcxFixture();
    // Only the palette's last byte is gone while the pixels are whole, so a loader that draws
    // before checking the palette would be caught.
    cut.resize(cut.size() - 1);
    const std::string paths[] = {
        (folder_ / "no-such-picture.pcx").string(),
        writeFile("empty.bmp", {}),
        writeFile("text.pcx", {'h', 'e', 'l', 'l', 'o'}),
        writeFile("cut.pcx", cut),
        folder_.string(),  // a folder, not a file
    };
    // Makes sure the first path does not exist; remove just returns false if there was nothing
    // there.
    std::filesystem::remove(paths[0]);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // Copies, taken before each load, to compare with afterwards.
        const Layer layerBefore = kit_.layer(2);
        const Palette paletteBefore = palette_;
        EXPECT_EQ(kit_.loadImage(2, 0, 0, path, palette_, width_, height_), 0);
        EXPECT_TRUE(kit_.layer(2) == layerBefore);
        EXPECT_EQ(palette_, paletteBefore);
        EXPECT_EQ(width_, 319);
        EXPECT_EQ(height_, 199);
    }
}

}  // namespace
}  // namespace rvx
