// Drawing a level's world the way the game builds it.
#include "level_tool/world_preview.h"

#include <array>

#include "game/game.h"

namespace rvx {

namespace {

// The world is put together as palette indices and turned into RGB only at the end. The backdrop
// has to be laid down first, because tiles then overwrite it cell by cell and their colour 0
// pixels leave it as it is.
constexpr int LayerWidth = 320, LayerHeight = 200;
constexpr int TileSide = 8, TilePictures = 20;

// Points beyond the right or bottom edge read as 0, so a picture smaller than expected is not read
// out of bounds; in a tile that means the backdrop shows. Coordinates must not be negative.
std::uint8_t pictureAt(const IndexedImage& image, int x, int y) {
    if (x >= image.width || y >= image.height) {
        return 0;
    }
    return image.pixels[static_cast<std::size_t>(y) * image.width + x];
}

}  // namespace

art::RgbImage renderWorld(const BloxGrid& grid, const IndexedImage& tiles, const IndexedImage& backdrop) {
    std::array<art::Colour6, 256> palette = art::paletteOf(backdrop.palette);
    // Backdrop pixels that use 32 or 33 take on these two colours as well, since one palette
    // serves the whole world.
    palette[32] = art::fileEntry(tiles.palette, 1);
    palette[33] = art::fileEntry(tiles.palette, 2);

    constexpr int WorldWidth = WorldColumns * TileSide, WorldHeight = WorldRows * TileSide;
    std::vector<std::uint8_t> world(static_cast<std::size_t>(WorldWidth) * WorldHeight);
    for (int y = 0; y < WorldHeight; ++y) {
        for (int x = 0; x < WorldWidth; ++x) {
            world[static_cast<std::size_t>(y) * WorldWidth + x] = pictureAt(backdrop, x % LayerWidth, y % LayerHeight);
        }
    }
    for (int cx = 0; cx < WorldColumns; ++cx) {
        for (int cy = 0; cy < WorldRows; ++cy) {
            const int tile = grid[static_cast<std::size_t>(bloxIndex(cx, cy))];
            if (tile == 0) {
                continue;
            }
            for (int y = 0; y < TileSide; ++y) {
                for (int x = 0; x < TileSide; ++x) {
                    std::uint8_t p;
                    if (tile < TilePictures) {
                        // The game moves the tile picture's colours 1 and 2 to 32 and 33 at start-up.
                        p = pictureAt(tiles, tile * TileSide + x, y);
                        p = p == 1 ? 32 : p == 2 ? 33 : p;
                    } else {
                        // Neither colour is 0, so the checkerboard covers its cell completely.
                        p = (x + y) % 2 == 0 ? 13 : 5;
                    }
                    if (p != 0) {
                        world[static_cast<std::size_t>(cy * TileSide + y) * WorldWidth + cx * TileSide + x] = p;
                    }
                }
            }
        }
    }
    return art::showIndexed(world, WorldWidth, WorldHeight, palette);
}

}  // namespace rvx
