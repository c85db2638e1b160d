// PCX pictures: version 5, run-length encoded, one 8-bit plane, the 256-colour palette at the end.
#include <algorithm>
#include <cstddef>
#include <utility>

#include "kit/image_codec.h"

namespace rvx {

namespace {

constexpr std::size_t HeaderBytes = 128;
constexpr std::size_t PaletteBytes = 768;
constexpr std::uint8_t Manufacturer = 10;
constexpr std::uint8_t Version = 5;
constexpr std::uint8_t RunLengthEncoding = 1;
constexpr std::uint8_t PaletteMarker = 12;
constexpr std::uint8_t RunFlag = 0xC0;  // the top two bits set mark a run; the low six its length
constexpr int LongestRun = 63;

int read16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8;
}

void write16(std::vector<std::uint8_t>& bytes, std::size_t at, int value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
}

// Appends one scan line's runs. Runs stop at the line's end, as readers that decode line by line
// expect.
void encodeLine(std::span<const std::uint8_t> line, std::vector<std::uint8_t>& out) {
    std::size_t i = 0;
    while (i < line.size()) {
        const std::uint8_t value = line[i];
        std::size_t run = 1;
        while (i + run < line.size() && run < LongestRun && line[i + run] == value) {
            ++run;
        }
        // A lone byte with both top bits set would read as a run count, so it goes as a run of 1.
        if (run > 1 || value >= RunFlag) {
            out.push_back(static_cast<std::uint8_t>(RunFlag | run));
        }
        out.push_back(value);
        i += run;
    }
}

}  // namespace

bool decodePcx(std::span<const std::uint8_t> file, IndexedImage& image) {
    if (file.size() < HeaderBytes + 1 + PaletteBytes) {
        return false;
    }
    if (file[0] != Manufacturer || file[1] != Version || file[2] != RunLengthEncoding ||
        file[3] != 8 || file[65] != 1) {
        return false;
    }
    const int xMin = read16(file, 4);
    const int yMin = read16(file, 6);
    const int xMax = read16(file, 8);
    const int yMax = read16(file, 10);
    const int width = xMax - xMin + 1;
    const int height = yMax - yMin + 1;
    const int bytesPerLine = read16(file, 66);
    if (!imageSizeAllowed(width, height) || bytesPerLine < width) {
        return false;
    }
    const std::size_t markerAt = file.size() - PaletteBytes - 1;
    if (file[markerAt] != PaletteMarker) {
        return false;
    }
    const std::span<const std::uint8_t> data = file.subspan(HeaderBytes, markerAt - HeaderBytes);
    // Two bytes give at most 63 pixels: a file too small for its header's size is cut short, and
    // we can tell before allocating anything.
    const long long lineBytes = bytesPerLine;
    const long long dataBytes = static_cast<long long>(data.size());
    if (lineBytes * height > dataBytes / 2 * LongestRun + dataBytes % 2) {
        return false;
    }

    IndexedImage decoded;
    decoded.width = width;
    decoded.height = height;
    decoded.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The scan lines are one stream: some writers let a run go on past a line's end into the next.
    std::size_t in = 0;
    int row = 0;
    int column = 0;
    while (row < height) {
        if (in >= data.size()) {
            return false;
        }
        int count = 1;
        std::uint8_t value = data[in++];
        if (value >= RunFlag) {
            if (in >= data.size()) {
                return false;
            }
            count = value & LongestRun;
            value = data[in++];
        }
        for (; count > 0 && row < height; --count) {
            if (column < width) {
                decoded.pixels[static_cast<std::size_t>(row) * width + column] = value;
            }
            if (++column == bytesPerLine) {
                column = 0;
                ++row;
            }
        }
    }
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(markerAt + 1), PaletteBytes,
                decoded.palette.begin());
    image = std::move(decoded);
    return true;
}

std::vector<std::uint8_t> encodePcx(const IndexedImage& image) {
    const std::size_t width = static_cast<std::size_t>(image.width);
    if (!imageSizeAllowed(image.width, image.height) ||
        image.pixels.size() != width * static_cast<std::size_t>(image.height)) {
        return {};
    }
    // Scan lines hold an even number of bytes.
    const std::size_t bytesPerLine = width + (width & 1);

    std::vector<std::uint8_t> out(HeaderBytes, 0);
    out[0] = Manufacturer;
    out[1] = Version;
    out[2] = RunLengthEncoding;
    out[3] = 8;
    write16(out, 8, image.width - 1);
    write16(out, 10, image.height - 1);
    write16(out, 12, 72);
    write16(out, 14, 72);
    out[65] = 1;
    write16(out, 66, static_cast<int>(bytesPerLine));
    write16(out, 68, 1);  // a colour palette

    std::vector<std::uint8_t> line(bytesPerLine, 0);
    for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
        std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y * width), width,
                    line.begin());
        encodeLine(line, out);
    }
    out.push_back(PaletteMarker);
    out.insert(out.end(), image.palette.begin(), image.palette.end());
    return out;
}

}  // namespace rvx
