// The window's present conversion (layer 0 and palette to ARGB8888 through a lookup table)
// against SDL's own conversion of an 8-bit paletted surface, with steady and changing palettes.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/png_file.h"
#include "platform/sdl/argb_conversion.h"
#include "support/figures.h"

namespace rvx {
namespace {

// The noise comes from a xorshift generator with a fixed seed, so each run and each converter gets
// the same pixels. The seed must not be zero: a xorshift state of zero stays zero and the layer
// would be one flat colour.
std::vector<std::uint8_t> busyLayer() {
    std::vector<std::uint8_t> layer(ScreenBytes);
    std::uint32_t state = 0x9E3779B9u;
    for (std::uint8_t& pixel : layer) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The top 8 bits become the pixel, so indices can fall anywhere in 0 to 255 and the
        // lookups jump about the palette.
        pixel = static_cast<std::uint8_t>(state >> 24);
    }
    return layer;
}

// Components stay within 0 to 63, three bytes to an entry. Entry 100 gets red 100 >> 2 = 25, green
// 700 & 63 = 60 and blue 63 - 25 = 38.
Palette rampPalette() {
    Palette palette{};
    for (int entry = 0; entry < 256; ++entry) {
        palette[entry * 3] = static_cast<std::uint8_t>(entry >> 2);
        palette[entry * 3 + 1] = static_cast<std::uint8_t>((entry * 7) & 63);
        palette[entry * 3 + 2] = static_cast<std::uint8_t>(63 - (entry >> 2));
    }
    return palette;
}

// What a palette rotation does to the palette every retrace.
void rotate(Palette& palette) {
    // Entries 1 to 255 each move up by one and the last wraps round to entry 1; entry 0 keeps its
    // colour. The last entry's three bytes are saved first because the loop overwrites them.
    std::uint8_t last[3] = {palette[765], palette[766], palette[767]};
    // Runs downwards so that each byte is read before it is overwritten; upwards, entry 1 would be
    // smeared over the whole palette.
    for (int index = 767; index >= 6; --index) palette[index] = palette[index - 3];
    palette[3] = last[0];
    palette[4] = last[1];
    palette[5] = last[2];
}

// Widens the components with expandComponent and gives SDL the whole palette at once. SDL notes
// the change, so its next conversion has to rebuild its colour mapping, which is part of what the
// rotating cases time.
void setSdlPalette(SDL_Surface* surface, const Palette& palette) {
    SDL_Color colours[256];
    for (int entry = 0; entry < 256; ++entry) {
        colours[entry] = {expandComponent(palette[entry * 3]), expandComponent(palette[entry * 3 + 1]),
                          expandComponent(palette[entry * 3 + 2]), 255};
    }
    SDL_SetPaletteColors(surface->format->palette, colours, 0, 256);
}

// One iteration is one screen. The bytes counted are the 8-bit source pixels, not the four times
// larger output.
void countScreens(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * ScreenBytes);
}

void lookupTable(benchmark::State& state, bool paletteChanges) {
    std::vector<std::uint8_t> layer = busyLayer();
    Palette palette = rampPalette();
    std::vector<std::uint32_t> texture(ScreenBytes);
    ArgbConverter converter;
    for (auto _ : state) {
        if (paletteChanges) rotate(palette);
        // The last argument is the length of an output row in bytes, four to a pixel, while
        // `texture` itself is counted in pixels.
        converter.convert(layer.data(), palette, texture.data(), ScreenWidth * 4);
        benchmark::DoNotOptimize(texture.data());
        benchmark::ClobberMemory();
    }
    countScreens(state);
}

// The order of the members matters: `indexed` uses the pixels of `layer` in place, so the vector
// is built before it. The destructor's body frees both surfaces before the vector goes.
struct IndexedSurfaces {
    std::vector<std::uint8_t> layer = busyLayer();
    SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormatFrom(
        layer.data(), ScreenWidth, ScreenHeight, 8, ScreenWidth, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* argb =
        SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, ScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    // Without blending the blit is a plain conversion that does not depend on what the target held
    // before.
    IndexedSurfaces() { SDL_SetSurfaceBlendMode(indexed, SDL_BLENDMODE_NONE); }
    ~IndexedSurfaces() {
        SDL_FreeSurface(indexed);
        SDL_FreeSurface(argb);
    }
};

// Blits into one target that is reused throughout, so no allocation is timed. The rotation sits
// inside the timed loop, as it does in lookupTable.
void sdlBlit(benchmark::State& state, bool paletteChanges) {
    IndexedSurfaces surfaces;
    if (!surfaces.indexed || !surfaces.argb) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    Palette palette = rampPalette();
    setSdlPalette(surfaces.indexed, palette);
    for (auto _ : state) {
        if (paletteChanges) {
            rotate(palette);
            setSdlPalette(surfaces.indexed, palette);
        }
        SDL_BlitSurface(surfaces.indexed, nullptr, surfaces.argb, nullptr);
        benchmark::DoNotOptimize(surfaces.argb->pixels);
        benchmark::ClobberMemory();
    }
    countScreens(state);
}

void sdlConvertSurface(benchmark::State& state, bool paletteChanges) {
    IndexedSurfaces surfaces;
    // Only `indexed` is checked, as this case does not use `argb`.
    if (!surfaces.indexed) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    Palette palette = rampPalette();
    setSdlPalette(surfaces.indexed, palette);
    for (auto _ : state) {
        if (paletteChanges) {
            rotate(palette);
            setSdlPalette(surfaces.indexed, palette);
        }
        // SDL allocates a new surface for each call, so this time includes creating and freeing
        // it, unlike sdlBlit.
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surfaces.indexed, SDL_PIXELFORMAT_ARGB8888, 0);
        benchmark::DoNotOptimize(converted->pixels);
        SDL_FreeSurface(converted);
    }
    countScreens(state);
}

// The names registered here, such as "lookupTable/steadyPalette", are the keys by which main's
// figures find their results; a renamed case has to change there too.
BENCHMARK_CAPTURE(lookupTable, steadyPalette, false);
BENCHMARK_CAPTURE(lookupTable, rotatingPalette, true);
BENCHMARK_CAPTURE(sdlBlit, steadyPalette, false);
BENCHMARK_CAPTURE(sdlBlit, rotatingPalette, true);
BENCHMARK_CAPTURE(sdlConvertSurface, steadyPalette, false);
BENCHMARK_CAPTURE(sdlConvertSurface, rotatingPalette, true);

}  // namespace
}  // namespace rvx

int main(int argc, char** argv) {
    std::vector<rvx::bench::Figure> figures;
    for (const std::string palette : {"steadyPalette", "rotatingPalette"}) {
        const std::string ours = "lookupTable/" + palette;
        const std::string which = palette == "steadyPalette" ? " (steady palette)" : " (palette rotating)";
        // No counter is named, so the figure compares CPU times. The 1.0 is the ratio budget: the
        // lookup table may take at most as long as SDL.
        figures.push_back({"present conversion" + which, {ours}, "SDL_BlitSurface", {"sdlBlit/" + palette}, 1.0});
        figures.push_back({"present conversion" + which, {ours}, "SDL_ConvertSurfaceFormat",
                           {"sdlConvertSurface/" + palette}, 1.0});
    }
    return rvx::bench::runWithFigures(argc, argv, figures);
}
