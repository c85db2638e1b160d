// Sprite buffers: cutting them out of a layer, pasting them back, and testing their boxes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kit/kit.h"

namespace rvx {

namespace {

constexpr std::size_t HeaderBytes = 4;

int readWord(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8);
}

// The part of a sprite pasted with its top-left corner at (x, y) that lands inside the layer:
// sprite columns [firstColumn, endColumn) and rows [firstRow, endRow), the rows limited to the
// ones the buffer really holds.
struct Paste {
    const std::uint8_t* pixels = nullptr;  // the sprite's row 0
    int width = 0;
    int firstColumn = 0, endColumn = 0;
    int firstRow = 0, endRow = 0;

    bool empty() const { return firstColumn >= endColumn || firstRow >= endRow; }
    const std::uint8_t* row(int r) const { return pixels + static_cast<std::size_t>(r) * width; }
};

Paste clipPaste(int x, int y, std::span<const std::uint8_t> sprite) {
    Paste paste;
    if (sprite.size() < HeaderBytes) return paste;
    paste.width = Kit::spriteWidth(sprite);
    if (paste.width == 0) return paste;
    const std::size_t rowsHeld = (sprite.size() - HeaderBytes) / paste.width;
    const auto height = static_cast<int>(
        std::min(static_cast<std::size_t>(Kit::spriteHeight(sprite)), rowsHeld));
    paste.pixels = sprite.data() + HeaderBytes;
    // 64-bit, so a corner far outside the layer cannot overflow.
    auto clampTo = [](long long value, int limit) {
        return static_cast<int>(std::clamp(value, 0LL, static_cast<long long>(limit)));
    };
    paste.firstColumn = clampTo(-static_cast<long long>(x), paste.width);
    paste.endColumn = clampTo(static_cast<long long>(ScreenWidth) - x, paste.width);
    paste.firstRow = clampTo(-static_cast<long long>(y), height);
    paste.endRow = clampTo(static_cast<long long>(ScreenHeight) - y, height);
    return paste;
}

// 0xFF in every byte of v that is not 0, 0x00 in the others: the high bit of each byte of the sum
// is set exactly when the byte is not 0, and no byte carries into the next.
std::uint64_t nonZeroBytes(std::uint64_t v) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t high = (((v & low7) + low7) | v) & ~low7;
    return (high >> 7) * 0xFF;
}

std::uint64_t load8(const std::uint8_t* at) {
    std::uint64_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void store8(std::uint8_t* at, std::uint64_t v) { std::memcpy(at, &v, sizeof v); }

// Colour 0 is transparent. Eight pixels at a time, then one at a time: the game's sprites are
// 8 to 16 pixels wide, where a test and store per pixel cost most of a paste.
void pasteRow(std::uint8_t* destination, const std::uint8_t* source, int count) {
    int c = 0;
    for (; c + 8 <= count; c += 8) {
        const std::uint64_t pixels = load8(source + c);
        store8(destination + c, (load8(destination + c) & ~nonZeroBytes(pixels)) | pixels);
    }
    for (; c < count; ++c) {
        if (source[c] != 0) destination[c] = source[c];
    }
}

// The same with the row mirrored: destination column c shows *(source - c).
void pasteRowMirrored(std::uint8_t* destination, const std::uint8_t* source, int count) {
    int c = 0;
    for (; c + 8 <= count; c += 8) {
        // The eight source bytes ending at source - c, in reverse order.
        const std::uint64_t pixels = __builtin_bswap64(load8(source - c - 7));
        store8(destination + c, (load8(destination + c) & ~nonZeroBytes(pixels)) | pixels);
    }
    for (; c < count; ++c) {
        const std::uint8_t colour = *(source - c);
        if (colour != 0) destination[c] = colour;
    }
}

// Where clipped row r of a paste at (x, y) starts in the layer: the byte under its first column.
std::uint8_t* rowTarget(Layer& pixels, int x, int y, const Paste& paste, int r) {
    return pixels.data() + (y + r) * ScreenWidth + (x + paste.firstColumn);
}

}  // namespace

int Kit::spriteBytes(int x1, int y1, int x2, int y2) {
    const long long width = std::llabs(static_cast<long long>(x2) - x1) + 1;
    const long long height = std::llabs(static_cast<long long>(y2) - y1) + 1;
    return static_cast<int>(width * height + static_cast<long long>(HeaderBytes));
}

int Kit::spriteWidth(std::span<const std::uint8_t> sprite) {
    return sprite.size() < HeaderBytes ? 0 : readWord(sprite, 0) / 8;
}

int Kit::spriteHeight(std::span<const std::uint8_t> sprite) {
    return sprite.size() < HeaderBytes ? 0 : readWord(sprite, 2);
}

void Kit::grabSprite(int n, int x1, int y1, int x2, int y2, std::span<std::uint8_t> sprite) const {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const long long width = static_cast<long long>(x2) - x1 + 1;
    const long long height = static_cast<long long>(y2) - y1 + 1;
    const auto widthField = static_cast<std::uint16_t>(width * 8);
    const auto heightField = static_cast<std::uint16_t>(height);
    const std::uint8_t header[HeaderBytes] = {
        static_cast<std::uint8_t>(widthField & 0xFF), static_cast<std::uint8_t>(widthField >> 8),
        static_cast<std::uint8_t>(heightField & 0xFF), static_cast<std::uint8_t>(heightField >> 8)};
    std::size_t at = std::min(sprite.size(), HeaderBytes);
    if (at > 0) std::memcpy(sprite.data(), header, at);

    const Layer& pixels = layer(n);
    // The views grab whole boxes inside a layer every frame: straight row copies.
    if (x1 >= 0 && y1 >= 0 && x2 < ScreenWidth && y2 < ScreenHeight &&
        sprite.size() >= HeaderBytes + static_cast<std::size_t>(width * height)) {
        std::uint8_t* out = sprite.data() + HeaderBytes;
        const std::uint8_t* in = pixels.data() + y1 * ScreenWidth + x1;
        for (long long y = 0; y < height; ++y, out += width, in += ScreenWidth) {
            std::memcpy(out, in, static_cast<std::size_t>(width));
        }
        return;
    }
    // Box columns [before, before + inside) lie inside the layer, from layer column left on;
    // the rest of each row reads 0.
    const long long left = std::clamp(static_cast<long long>(x1), 0LL, 1LL * ScreenWidth);
    const long long right = std::clamp(static_cast<long long>(x2) + 1, 0LL, 1LL * ScreenWidth);
    const auto before = static_cast<std::size_t>(std::clamp(left - x1, 0LL, width));
    const auto inside = static_cast<std::size_t>(std::max(right - left, 0LL));
    for (long long y = y1; y <= y2 && at < sprite.size(); ++y) {
        const auto rowBytes =
            static_cast<std::size_t>(std::min(width, static_cast<long long>(sprite.size() - at)));
        std::uint8_t* row = sprite.data() + at;
        std::memset(row, 0, rowBytes);
        if (y >= 0 && y < ScreenHeight && before < rowBytes) {
            std::memcpy(row + before, pixels.data() + y * ScreenWidth + left,
                        std::min(inside, rowBytes - before));
        }
        at += rowBytes;
    }
}

void Kit::putSprite(int n, int x, int y, std::span<const std::uint8_t> sprite) {
    const Paste paste = clipPaste(x, y, sprite);
    if (paste.empty()) return;
    Layer& pixels = layer(n);
    const int count = paste.endColumn - paste.firstColumn;
    for (int r = paste.firstRow; r < paste.endRow; ++r) {
        pasteRow(rowTarget(pixels, x, y, paste, r), paste.row(r) + paste.firstColumn, count);
    }
}

void Kit::putSpriteOpaque(int n, int x, int y, std::span<const std::uint8_t> sprite) {
    const Paste paste = clipPaste(x, y, sprite);
    if (paste.empty()) return;
    Layer& pixels = layer(n);
    const auto count = static_cast<std::size_t>(paste.endColumn - paste.firstColumn);
    for (int r = paste.firstRow; r < paste.endRow; ++r) {
        std::memcpy(rowTarget(pixels, x, y, paste, r), paste.row(r) + paste.firstColumn, count);
    }
}

void Kit::putSpriteFlipped(int n, int x, int y, std::span<const std::uint8_t> sprite, int flip) {
    if (flip == 0) {
        putSprite(n, x, y, sprite);
        return;
    }
    // Mirrored, layer column x + c shows sprite column width - 1 - c; the clipping of the
    // destination columns is the same as for an unmirrored paste.
    const Paste paste = clipPaste(x, y, sprite);
    if (paste.empty()) return;
    Layer& pixels = layer(n);
    const int count = paste.endColumn - paste.firstColumn;
    for (int r = paste.firstRow; r < paste.endRow; ++r) {
        pasteRowMirrored(rowTarget(pixels, x, y, paste, r), paste.row(r) + (paste.width - 1 - paste.firstColumn),
                         count);
    }
}

void Kit::putSpriteDithered(int n, int x, int y, std::span<const std::uint8_t> sprite,
                            int pattern) {
    const Paste paste = clipPaste(x, y, sprite);
    if (paste.empty()) return;
    Layer& pixels = layer(n);
    const int count = paste.endColumn - paste.firstColumn;
    for (int r = paste.firstRow; r < paste.endRow; ++r) {
        const std::uint8_t* source = paste.row(r) + paste.firstColumn;
        std::uint8_t* destination = rowTarget(pixels, x, y, paste, r);
        // Layer position of this row's first clipped pixel, never negative after clipping.
        const int firstDiagonal = x + paste.firstColumn + y + r;
        for (int c = 0; c < count; ++c) {
            const bool shown = ((pattern >> ((firstDiagonal + c) & 7)) & 1) != 0;
            if (shown && source[c] != 0) destination[c] = source[c];
        }
    }
}

int Kit::spritesCollide(int xa, int ya, std::span<const std::uint8_t> a, int xb, int yb,
                        std::span<const std::uint8_t> b) {
    const long long wa = spriteWidth(a), ha = spriteHeight(a);
    const long long wb = spriteWidth(b), hb = spriteHeight(b);
    // An empty rectangle overlaps nothing.
    if (wa == 0 || ha == 0 || wb == 0 || hb == 0) return 0;
    const bool overlap = xa < xb + wb && xb < xa + wa && ya < yb + hb && yb < ya + ha;
    return overlap ? -1 : 0;
}

}  // namespace rvx
