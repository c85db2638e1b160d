// The 19 wall materials, drawn pixel by pixel. Light falls from the top left; tiles meant to form
// large masses (rock, earth, sand, marble) join seamlessly, built ones (plates, blocks, crates)
// show their edges.
#include "art/tiles.h"

#include <array>

#include "art/game_palette.h"
#include "art/pixel_art.h"

namespace rvx::art {

namespace {

// Wall tiles are kept as text, one character a pixel, and turned into a strip of palette indices.
// For each entry of Tiles, legendFor builds the map from characters to indices out of the two
// named ramps, and makeTilePicture paints the rows with it at the tile's place in the strip. The
// palette is filled last, with two entries replaced by colours that belong to this picture alone.
// An entry's position in Tiles is its tile number, so inserting one in the middle renumbers those
// after it.
struct TileArt {
    // Only tileMaterial reads this; the painting goes by the ramp names and the rows.
    std::string_view material;
    // Names a ramp of the game palette. The same drawing can serve two materials this way: crystal
    // and amethyst differ in their ramps and in a single pixel.
    std::string_view mainRamp;    // digits 0-5
    // Looked up for every tile, used or not, so it needs a valid name too. Tiles of one material
    // simply repeat the main ramp, and letters would then give the same colours as digits.
    std::string_view secondRamp;  // letters a-f
    // The type fixes the number of rows but not their length: a new tile's rows have to be kept at
    // eight characters by hand. Built tiles put their high digits along the top and left edges,
    // where the light falls, and low ones along the bottom and right.
    std::array<std::string_view, TileSize> rows;
};

// Besides the ramps: k and K are the two shadow shades, * and + the tile picture's own colours.
constexpr std::array<TileArt, TileCount> Tiles{{
    {"none", "rock", "rock", {"........", "........", "........", "........",
                              "........", "........", "........", "........"}},
    {"rock", "rock", "rock", {"23343223",
                              "3443321k",
                              "3332211k",
                              "2221k112",
                              "k11k2343",
                              "4321k332",
                              "3322k322",
                              "221k1221"}},
    {"brick", "brick", "stone", {"4444443a",
                                 "3333332a",
                                 "2221211a",
                                 "aaaaaaaa",
                                 "443a4444",
                                 "332a3333",
                                 "211a2212",
                                 "aaaaaaaa"}},
    {"steel plate", "steel", "steel", {"55555554",
                                       "54333332",
                                       "53533312",
                                       "53313332",
                                       "53333332",
                                       "53333532",
                                       "53333312",
                                       "42222221"}},
    {"girder", "rust", "rust", {"45555554",
                                "32222221",
                                ".31..31.",
                                "..3113..",
                                "..3113..",
                                ".31..31.",
                                "45555554",
                                "32222221"}},
    {"crystal", "crystal", "crystal", {"11100222",
                                       "11043022",
                                       "10543302",
                                       "044*3330",
                                       "02221110",
                                       "30221104",
                                       "33021044",
                                       "33300444"}},
    {"stone block", "stone", "stone", {"44444443",
                                       "43333331",
                                       "43323321",
                                       "43332331",
                                       "43233321",
                                       "43333231",
                                       "43333321",
                                       "31111110"}},
    {"wooden crate", "wood", "wood", {"55555554",
                                      "5k2223k1",
                                      "523k3431",
                                      "5233k421",
                                      "523k3421",
                                      "52k33431",
                                      "5k2223k1",
                                      "41111110"}},
    {"grassy earth", "grass", "earth", {"4.5.45.4",
                                        "54353453",
                                        "32423242",
                                        "b1c21b2c",
                                        "cbdcbccb",
                                        "bcbacbcd",
                                        "cbcbdcba",
                                        "bacbcbcb"}},
    {"earth", "earth", "stone", {"23212322",
                                 "3212c231",
                                 "21222312",
                                 "122312b2",
                                 "2c212221",
                                 "21322312",
                                 "2212c213",
                                 "32122322"}},
    {"ice", "ice", "ice", {"34444443",
                           "43333332",
                           "43423332",
                           "43332332",
                           "43333232",
                           "43333332",
                           "43333332",
                           "32222221"}},
    {"lava rock", "rock", "lava", {"012+1k01",
                                   "10+e0210",
                                   "k1d+k110",
                                   "210de+21",
                                   "1k10k+d0",
                                   "+e1101+k",
                                   "k+d210e+",
                                   "01+e1k01"}},
    {"sand", "sand", "sand", {"33233323",
                              "22322232",
                              "32234322",
                              "43322343",
                              "23232333",
                              "32322232",
                              "23443223",
                              "32222332"}},
    {"gold ore", "rock", "gold", {"2321k123",
                                  "32ed1232",
                                  "21dc2e21",
                                  "1k22d321",
                                  "23212210",
                                  "3212e232",
                                  "21k1dc21",
                                  "k1232121"}},
    {"circuit board", "circuit", "gold", {"1111d111",
                                          "1ddd1d11",
                                          "1dkkkkd1",
                                          "1dkKKkdd",
                                          "ddkKKkd1",
                                          "1dkkkkd1",
                                          "11d11d*1",
                                          "11d11d11"}},
    {"pipe, across", "copper", "copper", {"........",
                                          "2333334k",
                                          "3444445k",
                                          "4444444k",
                                          "3333334k",
                                          "2222223k",
                                          "1111112k",
                                          "........"}},
    {"pipe, upright", "copper", "copper", {".234321.",
                                           ".234321.",
                                           ".234321.",
                                           ".234321.",
                                           ".234321.",
                                           ".234321.",
                                           ".345432.",
                                           ".kkkkkk."}},
    {"hazard stripes", "gold", "shadow", {"33bb33bb",
                                          "3bb33bb3",
                                          "bb33bb33",
                                          "b33bb33b",
                                          "33bb33bb",
                                          "3bb33bb3",
                                          "bb33bb33",
                                          "b33bb33b"}},
    {"marble", "marble", "stone", {"34443343",
                                   "43c34444",
                                   "443c3433",
                                   "3443c344",
                                   "44434c34",
                                   "343443c4",
                                   "4344343c",
                                   "c4434443"}},
    {"amethyst", "amethyst", "amethyst", {"11100222",
                                          "11043022",
                                          "10543302",
                                          "04443330",
                                          "02221110",
                                          "30221104",
                                          "33021044",
                                          "33300444"}},
}};

// The same character means different colours in different tiles, so each tile gets its own map. A
// '3' is shade 3 of the brick ramp in the brick tile and shade 3 of the ice ramp in the ice tile.
// The dot gets no entry.
Legend legendFor(const TileArt& art) {
    Legend legend;
    const Ramp& main = ramp(art.mainRamp);
    const Ramp& second = ramp(art.secondRamp);
    // Six shades a ramp: in the brick tile's first row, "4444443a", six pixels take brick shade 4,
    // one takes brick shade 3 and the last takes stone shade 0, the mortar.
    for (int shade = 0; shade < 6; ++shade) {
        legend[static_cast<char>('0' + shade)] = main[shade];
        legend[static_cast<char>('a' + shade)] = second[shade];
    }
    // The shadow shades are the same for every tile, whatever its ramps. Their letters lie outside
    // a-f, so they do not displace a shade of the second ramp. In the hazard stripes, whose second
    // ramp is the shadow ramp itself, 'b' and 'K' give the same index.
    legend['k'] = ramp("shadow")[0];
    legend['K'] = ramp("shadow")[1];
    // These two are plain palette indices, not ramp shades, and must match the entries that
    // makeTilePicture overwrites at its end. The crystal and the circuit board use '*', the lava
    // rock uses '+'.
    legend['*'] = 1;
    legend['+'] = 2;
    return legend;
}

}  // namespace

std::string_view tileMaterial(int tile) {
    // Numbers outside 0-19 give an empty name instead of reading past the table. The names are
    // string literals, so the returned view stays valid for the whole run.
    return tile >= 0 && tile < TileCount ? Tiles[static_cast<std::size_t>(tile)].material : "";
}

// Pixels hold palette indices, so painting does not depend on the palette being filled yet; the
// two halves meet only in the index numbers.
IndexedImage makeTilePicture() {
    IndexedImage image;
    image.width = TileCount * TileSize;
    image.height = TileSize;
    // One byte a pixel, 160 * 8 = 1280 in all. Starting from 0 gives every pixel a defined index
    // before any tile is painted.
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
    for (int tile = 0; tile < TileCount; ++tile) {
        const TileArt& art = Tiles[static_cast<std::size_t>(tile)];
        // Tile n begins at column 8n: the lava rock, tile 11, at 88 and the last tile at 152,
        // which ends at column 159, the last of the strip.
        paintPixelArt(image, tile * TileSize, 0, {art.rows.begin(), art.rows.end()}, legendFor(art));
    }
    const auto& colours = gameColours();
    // Copies the whole game palette, entries 1 and 2 included, so that ramp indices show the same
    // colours here as in the game.
    for (int i = 0; i < 256; ++i) {
        setFileEntry(image.palette, i, colours[static_cast<std::size_t>(i)]);
    }
    // Has to follow the loop, which would otherwise put the game's colours back. From here on
    // index 2 is the tiles' own colour in this picture, while the sprite sheets use 2 for green.
    setFileEntry(image.palette, 1, tileOwnColours()[0]);
    setFileEntry(image.palette, 2, tileOwnColours()[1]);
    return image;
}

}  // namespace rvx::art
