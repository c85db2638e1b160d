// The game's colours, entries 0-127 of the backdrop picture's palette: the text colours, the
// backdrop's ramp and the ramps the tiles and sprites are drawn with.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "art/canvas.h"

namespace rvx::art {

// The 16 text colours the HUD and menus draw with.
enum TextColour : int {
    Black, Blue, Green, Cyan, Red, Magenta, Brown, LightGrey,
    DarkGrey, LightBlue, LightGreen, LightCyan, LightRed, LightMagenta, Yellow, White
};

// The tile picture's own colours 1 and 2, which the game shows at entries 32 and 33.
constexpr int TileOwnColourA = 32;
constexpr int TileOwnColourB = 33;

// A run of palette entries from dark to light.
struct Ramp {
    std::string_view name;
    int first;
    std::vector<Colour6> colours;

    int count() const { return static_cast<int>(colours.size()); }
    // Shade 0 is the darkest; shades beyond the ends are held at the ends.
    int operator[](int shade) const;
};

// Every ramp of entries 16-127, in palette order.
const std::vector<Ramp>& gameRamps();
const Ramp& ramp(std::string_view name);

// Entries 0-127 of the game palette (128-255 black), and the tile picture's colours 1 and 2.
const std::array<Colour6, 256>& gameColours();
const std::array<Colour6, 2>& tileOwnColours();

// The 16 text colours in 6-bit terms.
const std::array<Colour6, 16>& textColours();

}  // namespace rvx::art
