// The letters, drawn on a 10 by 14 grid with strokes 3 units thick.
#include "art/block_letters.h"

#include <stdexcept>

namespace rvx::art {

namespace {

// Turns text into closed outlines in pixels: each character's contours come from a fixed table,
// then move to the pen, lean and scale. R and O carry a second contour for the hole; it runs the
// same way round as the outer one, so the hole opens only under an even-odd fill. Layout and
// measuring both step by the same advance plus spacing, and must keep doing so for the width to
// match the drawing.
std::vector<Contour> glyph(char c) {
    switch (c) {
    case 'R':
        return {{{0, 0}, {8, 0}, {10, 2}, {10, 6.5f}, {8.5f, 8}, {10, 9.5f}, {10, 14}, {7, 14}, {7, 10},
                 {6, 9.5f}, {3, 9.5f}, {3, 14}, {0, 14}},
                {{3, 3}, {7, 3}, {7, 6.5f}, {3, 6.5f}}};
    case 'O':
        return {{{2.5f, 0}, {7.5f, 0}, {10, 2.5f}, {10, 11.5f}, {7.5f, 14}, {2.5f, 14}, {0, 11.5f}, {0, 2.5f}},
                {{3, 3}, {7, 3}, {7, 11}, {3, 11}}};
    case 'T':
        return {{{0, 0}, {10, 0}, {10, 3}, {6.5f, 3}, {6.5f, 14}, {3.5f, 14}, {3.5f, 3}, {0, 3}}};
    case 'V':
        return {{{0, 0}, {3.1f, 0}, {5, 8.6f}, {6.9f, 0}, {10, 0}, {6.6f, 14}, {3.4f, 14}}};
    case 'E':
        return {{{0, 0}, {10, 0}, {10, 3}, {3, 3}, {3, 5.5f}, {8.5f, 5.5f}, {8.5f, 8.5f}, {3, 8.5f}, {3, 11},
                 {10, 11}, {10, 14}, {0, 14}}};
    case 'X':
        return {{{0, 0}, {3.4f, 0}, {5, 4.4f}, {6.6f, 0}, {10, 0}, {6.8f, 7}, {10, 14}, {6.6f, 14}, {5, 9.6f},
                 {3.4f, 14}, {0, 14}, {3.2f, 7}}};
    case '2':
        return {{{0, 2}, {2, 0}, {8, 0}, {10, 2}, {10, 6.6f}, {8.4f, 8.2f}, {3.6f, 11}, {10, 11}, {10, 14},
                 {0, 14}, {0, 10}, {1.6f, 8.2f}, {7, 5.4f}, {7, 3}, {3, 3}, {3, 4.5f}, {0, 4.5f}}};
    case ' ':
        return {};
    default:
        // Lower-case letters end here too; lettersWidth never looks a glyph up, so it measures
        // such text without throwing.
        throw std::logic_error("the title letters have no such letter");
    }
}

float advance(char c) { return c == ' ' ? 6 : 10; }

}  // namespace

std::vector<Contour> layoutLetters(std::string_view text, const LetterLayout& layout) {
    std::vector<Contour> contours;
    float pen = 0;
    for (const char c : text) {
        for (Contour contour : glyph(c)) {
            for (Point& p : contour) {
                // y grows downwards, so the foot at 14 stays put and the top moves furthest: a
                // slant of 0.2 shifts it 2.8 units. The lean comes before the scaling, so it is in
                // units.
                const float x = pen + p.x + (LetterHeight - p.y) * layout.slant;
                p = {layout.left + x * layout.unit, layout.top + p.y * layout.unit};
            }
            contours.push_back(std::move(contour));
        }
        pen += advance(c) + layout.spacing;
    }
    return contours;
}

float lettersWidth(std::string_view text, const LetterLayout& layout) {
    float width = 0;
    for (const char c : text) {
        width += advance(c) + layout.spacing;
    }
    // The loop adds a gap after the last letter as well; two letters with spacing 2 give 24 - 2 =
    // 22 units.
    return (width - layout.spacing) * layout.unit;
}

}  // namespace rvx::art
