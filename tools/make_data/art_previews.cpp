// Preview pictures of the art, each shown in the palette the game shows it in.
#include <stdexcept>
#include <string>

#include "art/backdrop.h"
#include "art/game_palette.h"
#include "art/menu_picture.h"
#include "art/preview.h"
#include "art/sprites.h"
#include "art/tiles.h"
#include "art/title_picture.h"
#include "levels/level_text.h"
#include "make_data/data_set.h"

namespace rvx {

namespace {

using art::Colour6;
using art::RgbImage;

void save(const std::filesystem::path& path, const RgbImage& image) {
    if (!art::savePng(path.string(), image)) {
        throw std::runtime_error(path.string() + ": cannot write the preview");
    }
}

// The palette of play: the backdrop's entries with the tile picture's own two at 32 and 33.
std::array<Colour6, 256> playPalette() { return art::gameColours(); }

// A tile's pixels as the game draws them: colours 1 and 2 moved to 32 and 33 at start-up.
std::vector<std::uint8_t> tileCell(const IndexedImage& tiles, int tile) {
    std::vector<std::uint8_t> cell(art::TileSize * art::TileSize);
    for (int y = 0; y < art::TileSize; ++y) {
        for (int x = 0; x < art::TileSize; ++x) {
            const std::uint8_t p = tiles.pixels[static_cast<std::size_t>(y) * tiles.width + tile * art::TileSize + x];
            cell[static_cast<std::size_t>(y) * art::TileSize + x] = p == 1 ? 32 : p == 2 ? 33 : p;
        }
    }
    return cell;
}

// Each tile enlarged over the backdrop with its character below, and under it a block of nine
// at twice the size, the way a wall of one material looks.
RgbImage tilesPreview(const IndexedImage& tiles, const IndexedImage& backdrop) {
    constexpr int Columns = 10, CellWidth = 64, CellHeight = 120, Side = art::TileSize;
    const auto palette = playPalette();
    const RgbImage back = art::showIndexed(backdrop.pixels, backdrop.width, backdrop.height, palette);
    RgbImage sheet(Columns * CellWidth, 2 * CellHeight, {3, 3, 5});
    for (int tile = 1; tile < art::TileCount; ++tile) {
        const std::vector<std::uint8_t> cell = tileCell(tiles, tile);
        const int slot = tile - 1;
        const int left = (slot % Columns) * CellWidth + 8;
        const int top = (slot / Columns) * CellHeight + 4;
        RgbImage single = art::cropped(back, 40 + slot * 9, 40, Side, Side);
        art::drawIndexedOver(single, 0, 0, cell, Side, Side, palette);
        RgbImage block = art::cropped(back, 40 + slot * 24, 40, 3 * Side, 3 * Side);
        for (int by = 0; by < 3; ++by) {
            for (int bx = 0; bx < 3; ++bx) {
                art::drawIndexedOver(block, bx * Side, by * Side, cell, Side, Side, palette);
            }
        }
        art::paste(sheet, left, top, art::enlarged(single, 6));
        art::paste(sheet, left, top + 52, art::enlarged(block, 2));
        const char label[2] = {tileCharacter(tile), 0};
        art::drawText(sheet, left + 20, top + 104, label, {63, 63, 63});
    }
    return sheet;
}

RgbImage spritesPreview() {
    constexpr int Scale = 6;
    const auto palette = playPalette();
    const std::vector<std::uint8_t> flags = art::makeFlagSheet();
    const std::vector<std::uint8_t> heli = art::makeHelicopterSheet();
    std::vector<std::uint8_t> heliPlayer1 = heli;
    for (std::uint8_t& p : heliPlayer1) {
        p = p == 2 ? 4 : p;
    }
    const IndexedImage backdrop = art::makeBackdrop();
    const RgbImage back = art::showIndexed(backdrop.pixels, backdrop.width, backdrop.height, palette);
    RgbImage scene(120, 20);
    paste(scene, -60, -60, back);
    art::drawIndexedOver(scene, 2, 2, flags, art::FlagSheetWidth, art::FlagSheetHeight, palette);
    art::drawIndexedOver(scene, 56, 2, heliPlayer1, art::HeliSheetWidth, art::HeliSheetHeight, palette);
    art::drawIndexedOver(scene, 80, 2, heli, art::HeliSheetWidth, art::HeliSheetHeight, palette);
    return art::enlarged(scene, Scale);
}

// The main menu as it shows: the picture with the texts of one pass (before the helicopters fly
// over it), the items in a still moment of their swing.
RgbImage menuScreenPreview(const IndexedImage& menu) {
    RgbImage screen = art::showIndexed(menu.pixels, menu.width, menu.height, art::paletteOf(menu.palette));
    const auto& text = art::textColours();
    auto centred = [&](std::string_view line, int y, int colour) {
        const int x = (320 - static_cast<int>(line.size()) * 8) / 2;
        art::drawText(screen, x, y, line, text[static_cast<std::size_t>(colour)]);
    };
    centred("Main Menu", 0, 12);
    const char* items[] = {"New Game", "Return to game", "Options", "Select level", "Quit"};
    const int ys[] = {38, 60, 82, 104, 126};
    for (int i = 0; i < 5; ++i) {
        centred(items[i], ys[i], i == 0 ? 15 : 10);
    }
    centred("Capture the flag", 191, 9);
    const std::vector<std::uint8_t> heli = art::makeHelicopterSheet();
    std::vector<std::uint8_t> frame(heli.begin(), heli.begin() + 15 * 7);
    art::drawIndexedOver(screen, 250, 120, frame, 15, 7, art::gameColours());
    return screen;
}

}  // namespace

void writeArtPreviews(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const IndexedImage backdrop = art::makeBackdrop();
    const auto palette = playPalette();
    save(dir / "backdrop.png", art::showIndexed(backdrop.pixels, backdrop.width, backdrop.height, palette));
    save(dir / "tiles.png", tilesPreview(art::makeTilePicture(), backdrop));
    save(dir / "sprites.png", spritesPreview());
    const IndexedImage title = art::makeTitlePicture();
    save(dir / "title.png", art::showIndexed(title.pixels, title.width, title.height, art::paletteOf(title.palette)));
    const IndexedImage menu = art::makeMenuPicture();
    save(dir / "menu.png", art::showIndexed(menu.pixels, menu.width, menu.height, art::paletteOf(menu.palette)));
    save(dir / "menu-screen.png", menuScreenPreview(menu));
}

}  // namespace rvx
