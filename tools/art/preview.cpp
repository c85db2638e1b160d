// Turning palette pictures into RGB previews.
#include "art/preview.h"

#include <png.h>

#include <cstdio>
#include <map>

#include "kit/font.h"
#include "platform/png_file.h"

namespace rvx::art {

// Turns palette-indexed pictures into 8-bit RGB images, combines and enlarges them, writes text on
// them and saves them as PNG. Single pixels go through put, which expands the 6-bit components and
// drops whatever lies outside, so the drawing functions need no clipping of their own. enlarged
// and paste copy finished bytes directly and look after their own bounds. Saving tries a palette
// PNG first and falls back to RGB.
RgbImage::RgbImage(int w, int h, Colour6 fill) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            put(x, y, fill);
        }
    }
}

void RgbImage::put(int x, int y, Colour6 colour) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return;
    }
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    rgb[at] = expandComponent(colour.r);
    rgb[at + 1] = expandComponent(colour.g);
    rgb[at + 2] = expandComponent(colour.b);
}

// pixels must hold at least width * height indexes, row by row; the size is not checked here.
RgbImage showIndexed(const std::vector<std::uint8_t>& pixels, int width, int height,
                     const std::array<Colour6, 256>& palette) {
    RgbImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.put(x, y, palette[pixels[static_cast<std::size_t>(y) * width + x]]);
        }
    }
    return image;
}

// x and y may be negative or reach past the target, since put discards the pixels that fall
// outside.
void drawIndexedOver(RgbImage& target, int x, int y, const std::vector<std::uint8_t>& pixels, int width,
                     int height, const std::array<Colour6, 256>& palette) {
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const std::uint8_t index = pixels[static_cast<std::size_t>(row) * width + column];
            if (index != 0) {
                target.put(x + column, y + row, palette[index]);
            }
        }
    }
}

RgbImage enlarged(const RgbImage& image, int factor) {
    RgbImage out;
    out.width = image.width * factor;
    out.height = image.height * factor;
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // Integer division repeats each source pixel factor times both ways: at factor 3,
            // output columns 6, 7 and 8 all read source column 2.
            const std::size_t from = (static_cast<std::size_t>(y / factor) * image.width + x / factor) * 3;
            const std::size_t to = (static_cast<std::size_t>(y) * out.width + x) * 3;
            for (int k = 0; k < 3; ++k) {
                out.rgb[to + k] = image.rgb[from + k];
            }
        }
    }
    return out;
}

// Copies every pixel, black ones included, so unlike drawIndexedOver it has no transparent colour.
// Parts beyond the target's edges are skipped.
void paste(RgbImage& target, int x, int y, const RgbImage& source) {
    for (int row = 0; row < source.height; ++row) {
        for (int column = 0; column < source.width; ++column) {
            const int tx = x + column, ty = y + row;
            if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height) {
                continue;
            }
            const std::size_t from = (static_cast<std::size_t>(row) * source.width + column) * 3;
            const std::size_t to = (static_cast<std::size_t>(ty) * target.width + tx) * 3;
            for (int k = 0; k < 3; ++k) {
                target.rgb[to + k] = source.rgb[from + k];
            }
        }
    }
}

RgbImage cropped(const RgbImage& image, int x, int y, int width, int height) {
    RgbImage out(width, height);
    // Shifting the whole image by the negated corner puts source pixel (x, y) at (0, 0), and paste
    // clips the rest. Where the requested area reaches past the image, the default fill remains.
    paste(out, -x, -y, image);
    return out;
}

namespace {

// libpng reports errors by a long jump back here; nothing set after the jump point is read later.
bool writePaletteRows(png_structp png, png_infop info, FILE* file, const RgbImage& image,
                      const std::vector<png_color>& colours, const std::vector<std::uint8_t>& indexes) {
    // Returns 0 when first called and non-zero when libpng jumps back after an error. The jump is
    // valid only while this function is running, so the libpng writing calls all sit here. The
    // vectors belong to the caller, which means the jump skips no destructors.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, indexes.data() + static_cast<std::size_t>(y) * image.width);
    }
    png_write_end(png, nullptr);
    return true;
}

// Previews hold few colours, so a palette PNG is a fraction of the size of an RGB one.
bool writePalettePng(const std::string& path, const RgbImage& image) {
    // Maps a colour packed as 0xRRGGBB to its place in colours. Indexes are given out in order of
    // first appearance, so the same image yields the same palette.
    std::map<std::uint32_t, std::uint8_t> indexOf;
    std::vector<png_color> colours;
    std::vector<std::uint8_t> indexes(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        const std::uint32_t key = image.rgb[3 * i] << 16 | image.rgb[3 * i + 1] << 8 | image.rgb[3 * i + 2];
        auto found = indexOf.find(key);
        if (found == indexOf.end()) {
            // A 257th colour does not fit a one-byte index. Giving up here, before the file is
            // opened, leaves the path untouched for the RGB writer.
            if (colours.size() == 256) {
                return false;
            }
            // The index is the size of colours before the new entry is added, so this has to come
            // ahead of the push_back.
            found = indexOf.emplace(key, static_cast<std::uint8_t>(colours.size())).first;
            colours.push_back({image.rgb[3 * i], image.rgb[3 * i + 1], image.rgb[3 * i + 2]});
        }
        indexes[i] = found->second;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // With no error handler passed in, libpng uses its own, which ends in the jump that
    // writePaletteRows catches.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool written = info != nullptr && writePaletteRows(png, info, file, image, colours, indexes);
    // Reached on success and failure alike, including when either structure could not be created
    // and is null.
    png_destroy_write_struct(&png, &info);
    // fclose comes first so that the file is closed even when writing failed. Its result counts
    // too, because buffered data may reach the disk only now.
    return std::fclose(file) == 0 && written;
}

}  // namespace

bool savePng(const std::string& path, const RgbImage& image) {
    // The RGB writer runs after any failure of the palette one, not just after too many colours,
    // so false means that both failed.
    return writePalettePng(path, image) || writePng(path, image.width, image.height, image.rgb);
}

std::array<Colour6, 256> paletteOf(const FilePalette& palette) {
    std::array<Colour6, 256> colours{};
    for (int i = 0; i < 256; ++i) {
        colours[static_cast<std::size_t>(i)] = fileEntry(palette, i);
    }
    return colours;
}

}  // namespace rvx::art

namespace rvx::art {

// Characters advance by 8 font pixels on one line; a newline is looked up as a glyph like any
// other character and does not start a new row.
void drawText(RgbImage& target, int x, int y, std::string_view text, Colour6 colour, int scale) {
    const Font& font = kitFont();
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Without the cast, characters above 127 could be negative where char is signed and index
        // before the start of the font.
        const Glyph& glyph = font[static_cast<unsigned char>(text[i])];
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                // The highest bit of a glyph row is its leftmost pixel.
                if ((glyph[static_cast<std::size_t>(row)] >> (7 - column) & 1) == 0) {
                    continue;
                }
                for (int sy = 0; sy < scale; ++sy) {
                    for (int sx = 0; sx < scale; ++sx) {
                        // At scale 2, column 3 of the third character starts at x + (2 * 8 + 3) *
                        // 2 = x + 38.
                        target.put(x + (static_cast<int>(i) * 8 + column) * scale + sx, y + row * scale + sy, colour);
                    }
                }
            }
        }
    }
}

}  // namespace rvx::art
