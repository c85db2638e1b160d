// The title's block letters: angular shapes with cut corners, as contours to fill.
#pragma once

#include <string_view>
#include <vector>

#include "art/shapes.h"

namespace rvx::art {

// Each letter stands in a box 10 units wide and 14 high; a space is 6 units wide.
constexpr float LetterHeight = 14;

struct LetterLayout {
    float left = 0, top = 0;
    float unit = 1;      // pixels per unit
    float slant = 0;     // x shift per unit of height above the baseline, for an italic lean
    float spacing = 2;   // units between letters
};

// The contours of the text (the letters R, O, T, V, E, X, 2 and space).
std::vector<Contour> layoutLetters(std::string_view text, const LetterLayout& layout);
// Width in pixels, without the slant.
float lettersWidth(std::string_view text, const LetterLayout& layout);

}  // namespace rvx::art
