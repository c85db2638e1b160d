// Small pictures drawn as rows of characters, each character naming a palette index.
#pragma once

#include <initializer_list>
#include <map>
#include <string_view>
#include <vector>

#include "kit/image_codec.h"

namespace rvx::art {

// Character -> palette index; '.' is always colour 0.
using Legend = std::map<char, int>;

// Paints rows (all the same length) into the picture with the top-left corner at (x, y).
// Throws std::logic_error on a character the legend does not hold, so a typo cannot slip by.
void paintPixelArt(IndexedImage& image, int x, int y, const std::vector<std::string_view>& rows,
                   const Legend& legend);

}  // namespace rvx::art
