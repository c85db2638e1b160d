#include "view/noise_effect.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace rvx {
namespace {

// Sixteen columns of one row at a time, as one vector of the compiler's.
using Chunk = std::uint8_t __attribute__((vector_size(16)));
constexpr int ChunkWidth = 16;
static_assert(ScreenWidth % ChunkWidth == 0);

Chunk load(const std::uint8_t* at) {
    Chunk chunk;
    std::memcpy(&chunk, at, sizeof chunk);
    return chunk;
}

void store(std::uint8_t* at, Chunk chunk) { std::memcpy(at, &chunk, sizeof chunk); }

// Where up is set the column takes the pixel below, elsewhere the one above.
Chunk pick(Chunk below, Chunk above, Chunk up) { return (below & up) | (above & ~up); }

// Sixteen columns from top to bottom. Each composed row is read once and kept until the rows
// around it are written, so the frame never has to be copied aside.
void shiftChunk(std::uint8_t* top, Chunk up) {
    auto row = [top](int y) { return top + y * ScreenWidth; };
    constexpr int last = ScreenHeight - 1;
    Chunk above = load(row(0)), here = load(row(1)), below = load(row(2));
    // Rows 0 and 1 of a column moving down keep their pixels.
    store(row(0), pick(here, above, up));
    store(row(1), pick(below, here, up));
    for (int y = 2; y < last - 1; ++y) {
        above = here;
        here = below;
        below = load(row(y + 1));
        store(row(y), pick(below, above, up));
    }
    // Rows 198 and 199 of a column moving up keep theirs.
    const Chunk row198 = below, row199 = load(row(last));
    store(row(last - 1), pick(row198, here, up));
    store(row(last), pick(row199, row198, up));
}

}  // namespace

void applyNoiseEffect(Kit& kit) {
    std::uint8_t up[ScreenWidth];  // 0xFF for the columns that move up; the others move down
    for (int c = 0; c < ScreenWidth; ++c) up[c] = std::floor(kit.rnd() * 2) == 0 ? 0xFF : 0x00;
    std::uint8_t* pixels = kit.layerSegment(1);
    for (int x = 0; x < ScreenWidth; x += ChunkWidth) shiftChunk(pixels + x, load(up + x));
}

}  // namespace rvx
