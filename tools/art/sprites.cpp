// The sprites, pixel by pixel. The helicopter flies over the menu picture too, where entries
// 16-127 still show the display's start-up colours, so it keeps to the 16 text colours, which
// are the same in every palette the game shows; the flag and the bases appear only in play.
#include "art/sprites.h"

#include <string_view>

#include "art/game_palette.h"
#include "art/pixel_art.h"
#include "kit/image_codec.h"

namespace rvx::art {

namespace {

IndexedImage blankSheet(int width, int height) {
    IndexedImage sheet;
    sheet.width = width;
    sheet.height = height;
    sheet.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    return sheet;
}

// Reference point (7, 4) is the middle of the cabin; the game draws the picture from (px - 7, py - 4).
constexpr std::string_view HeliFrame0[] = {
    "wwwwwwwWwwwwwww",
    ".......G.......",
    "...cCgggg....w.",
    "..cCggggggggGw.",
    ".Gggggggg....w.",
    "..wgggggw......",
    ".wwwwwwwww.....",
};
constexpr std::string_view HeliFrame1[] = {
    "....wwwWwww....",
    ".......G.......",
    "...cCgggg......",
    "..cCggggggggGww",
    ".Gggggggg......",
    "..wgggggw......",
    ".wwwwwwwww.....",
};

constexpr std::string_view Flag[] = {
    "ww......",
    "wyyYYyy.",
    "wyYYyyYY",
    "wYyyYYyy",
    "wyYYyyY.",
    "wY......",
    "w.......",
    "w.......",
    "w.......",
    "w.......",
    "w.......",
    "w.......",
    "w.......",
    "w.......",
    "w.......",
    "ggg.....",
};

constexpr std::string_view HomeBase[] = {
    ".....dddddd.....",
    "...ddLLLLLLdd...",
    "..dL........Ld..",
    ".dL..........Ld.",
    ".dL..........Ld.",
    "dL...W....W...Ld",
    "dL...W....W...Ld",
    "dL...WWWWWW...Ld",
    "dL...WWWWWW...Ld",
    "dL...W....W...Ld",
    "dL...W....W...Ld",
    ".dL..........Ld.",
    ".dL..........Ld.",
    "..dL........Ld..",
    "...ddLLLLLLdd...",
    ".....dddddd.....",
};

std::vector<std::string_view> rowsOf(const auto& art) { return {std::begin(art), std::end(art)}; }

}  // namespace

std::vector<std::uint8_t> makeFlagSheet() {
    IndexedImage sheet = blankSheet(FlagSheetWidth, FlagSheetHeight);
    paintPixelArt(sheet, 0, 0, rowsOf(Flag),
                  {{'w', White}, {'y', Yellow}, {'Y', ramp("gold")[2]}, {'g', LightGrey}});
    paintPixelArt(sheet, 16, 0, rowsOf(HomeBase), {{'d', Red}, {'L', LightRed}, {'W', White}});
    paintPixelArt(sheet, 32, 0, rowsOf(HomeBase), {{'d', Green}, {'L', LightGreen}, {'W', White}});
    return sheet.pixels;
}

std::vector<std::uint8_t> makeHelicopterSheet() {
    IndexedImage sheet = blankSheet(HeliSheetWidth, HeliSheetHeight);
    const Legend legend{{'w', LightGrey}, {'W', White}, {'g', Green}, {'c', LightCyan}, {'C', Cyan},
                        {'G', DarkGrey}};
    paintPixelArt(sheet, 0, 0, rowsOf(HeliFrame0), legend);
    paintPixelArt(sheet, 0, 7, rowsOf(HeliFrame1), legend);
    return sheet.pixels;
}

}  // namespace rvx::art
