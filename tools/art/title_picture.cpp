// The title picture: "ROTORVEX" in chrome block letters over a canyon at dusk, a big blue "2"
// before the setting sun, and the two players' helicopters, red and green, closing in on it.
// It is painted in full colour and then reduced to its own 256 colours.
#include "art/title_picture.h"

#include <cmath>
#include <string_view>

#include "art/block_letters.h"
#include "art/canvas.h"
#include "art/noise.h"
#include "art/quantize.h"
#include "art/scenery.h"
#include "art/shapes.h"
#include "kit/font.h"

namespace rvx::art {

namespace {

// Paints the title from back to front on one RGB canvas: sky, stars, sun, clouds, land, the word,
// the helicopters, the "2" and the line of text. Each step works over what is already there, so
// the order of calls in makeTitlePicture decides what hides what. Most shapes are first drawn as a
// coverage field the size of the canvas, often blurred for glows and shadows, then blended in.
// Colour channels are written on a scale up to 63. Only the finished canvas is reduced to palette
// colours.
constexpr int Width = 320, Height = 200;
constexpr float Horizon = 158;
// The disc reaches down to row 194, well below the horizon at 158, so the land painted later
// covers its foot.
constexpr float SunX = 160, SunY = 140, SunRadius = 54;

// Masks match the canvas in size, so the same x and y address both.
Field emptyField() { return Field(Width, Height); }

void paintSun(RgbCanvas& canvas) {
    Field disc = emptyField();
    fillEllipse(disc, SunX, SunY, SunRadius, SunRadius);
    const Field glow = blurred(disc, 18);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            Rgb& pixel = canvas.at(x, y);
            // The halo is added before the disc test, as it must also reach pixels outside the
            // disc.
            pixel = clamped(pixel + Rgb{30, 12, 8} * glow.at(x, y));
            float d = disc.at(x, y);
            if (d <= 0) {
                continue;
            }
            const float t = (static_cast<float>(y) - (SunY - SunRadius)) / (2 * SunRadius);
            // The lower part sinks into the haze in bands that widen toward the horizon.
            if (t > 0.55f) {
                // Counts rows 0-7 within each band; adding 64 keeps the value positive over the
                // whole disc, since fmod would keep a minus sign.
                const float phase = std::fmod(static_cast<float>(y) - SunY + 64, 8.0f);
                // The number of rows blanked at the start of a band. Row 148 has phase 0 and gap
                // 0.34 and vanishes, while row 149 keeps about half its strength; nearer the
                // horizon, 156 and 157 both vanish.
                const float gap = (t - 0.55f) * 14;
                d *= std::clamp(phase - gap, 0.0f, 1.0f);
            }
            const Rgb colour = mix(Rgb{63, 60, 34}, Rgb{63, 22, 30}, std::clamp(t * 1.3f, 0.0f, 1.0f));
            pixel = mix(pixel, colour, d);
        }
    }
}

void paintClouds(RgbCanvas& canvas) {
    for (int y = 60; y < static_cast<int>(Horizon); ++y) {
        for (int x = 0; x < Width; ++x) {
            // Ten times finer down than across, which draws the noise out into flat streaks.
            const float fx = static_cast<float>(x) / 70, fy = static_cast<float>(y) / 7;
            float density = fractalNoise(fx, fy, 5, 0.5f, 808) * 1.6f - 0.25f;
            // Streaks gather in a band above the horizon.
            const float band = std::exp(-std::pow((static_cast<float>(y) - 122) / 22, 2.0f));
            density = std::clamp(density * band, 0.0f, 1.0f);
            if (density <= 0) {
                continue;
            }
            // Lit from below by the sun: warmer near it, violet away from it.
            const float nearSun = std::exp(-std::pow((static_cast<float>(x) - SunX) / 90, 2.0f));
            const Rgb lit = mix(Rgb{26, 9, 30}, Rgb{60, 26, 30}, nearSun);
            // At most 85%, so the sky and the sun still show through the thickest cloud.
            canvas.at(x, y) = mix(canvas.at(x, y), lit, density * 0.85f);
        }
    }
}

void paintLand(RgbCanvas& canvas) {
    struct Layer {
        float baseline, low, high;
        std::uint32_t seed;
        Rgb rock, rim;
    };
    // Far to near, each layer darker and lower and painted over the one before. The last baseline,
    // 202, lies below the picture, so of that layer only the mesas show, not the ground between
    // them.
    const Layer layers[] = {
        {Horizon + 4, 6, 18, 11, {26, 10, 30}, {48, 20, 28}},
        {Horizon + 22, 8, 28, 23, {12, 5, 18}, {44, 16, 20}},
        {Horizon + 44, 4, 22, 37, {4, 2, 8}, {30, 10, 14}},
    };
    for (const Layer& layer : layers) {
        const std::vector<float> skyline = mesaSkyline(Width, layer.baseline, layer.low, layer.high, layer.seed);
        for (int x = 0; x < Width; ++x) {
            const float top = skyline[static_cast<std::size_t>(x)];
            // Fills down to the bottom edge, not just to the baseline, leaving no sky under a
            // layer.
            for (int y = std::max(0, static_cast<int>(std::floor(top))); y < Height; ++y) {
                const float depth = static_cast<float>(y) - top;
                // Softens the top edge: with top at 150.3, row 150 has depth -0.3 and is covered
                // 0.7, and the rows below fully.
                const float inside = std::clamp(depth + 1, 0.0f, 1.0f);
                // The sun behind the mesas lights their rims, strongest in the middle.
                const float nearSun = std::exp(-std::pow((static_cast<float>(x) - SunX) / 110, 2.0f));
                Rgb colour = mix(layer.rock, layer.rock * 0.55f, std::clamp(depth / 50, 0.0f, 1.0f));
                // Catches the top two or three rows, depending on the fraction in top.
                if (depth < 1.6f) {
                    colour = mix(colour, layer.rim, 0.4f + 0.6f * nearSun);
                }
                canvas.blend(x, y, colour, inside);
            }
        }
    }
}

// A helicopter about 80 pixels across, centred at (cx, cy); facing +1 is to the right.
void paintHelicopter(RgbCanvas& canvas, float cx, float cy, float facing, Rgb body) {
    // Offsets are given for a helicopter facing right; facing -1 mirrors them about cx. The
    // ellipses below apply facing to their centres themselves.
    auto at = [&](float x, float y) { return Point{cx + facing * x, cy + y}; };
    auto contour = [&](std::initializer_list<std::pair<float, float>> points) {
        Contour c;
        for (const auto& [x, y] : points) {
            c.push_back(at(x, y));
        }
        return c;
    };
    const Rgb metal{16, 16, 20};

    Field rotor = emptyField();
    fillEllipse(rotor, cx, cy - 13, 42, 2.2f);
    paintThrough(canvas, blurred(rotor, 1), Rgb{40, 40, 46} * 0.9f);
    Field blade = emptyField();
    fillLine(blade, at(-36, -13), at(40, -13.5f), 1.6f);
    paintThrough(canvas, blade, Rgb{20, 20, 24});

    Field mast = emptyField();
    fillContours(mast, {contour({{-1.5f, -13}, {1.5f, -13}, {2.5f, -7}, {-2.5f, -7}})});
    paintThrough(canvas, mast, metal);

    Field boom = emptyField();
    fillContours(boom, {contour({{-8, -4}, {-40, -3}, {-40, 0}, {-8, 4}})});
    // A separate call, so that the fin adds to the boom. Passed together, the even-odd rule would
    // cut a hole where they overlap.
    fillContours(boom, {contour({{-35, -3}, {-44, -14}, {-47, -14}, {-44, 0}, {-38, 0}})});
    paintThrough(canvas, boom, body * 0.75f);

    // The tail rotor turns too fast to see: a faint disc with a blurred blade across it.
    Field tailRotor = emptyField();
    fillEllipse(tailRotor, cx + facing * -44, cy - 6, 6.5f, 6.5f);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            canvas.blend(x, y, Rgb{46, 46, 52}, tailRotor.at(x, y) * 0.35f);
        }
    }
    Field tailBlade = emptyField();
    fillLine(tailBlade, at(-48, -11), at(-40, -1), 1.2f);
    paintThrough(canvas, tailBlade, Rgb{24, 24, 28});

    Field hull = emptyField();
    // Two overlapping ellipses make one hull, painted after the mast and the boom to cover their
    // inner ends.
    fillEllipse(hull, cx, cy, 16, 9);
    fillEllipse(hull, cx + facing * 8, cy + 2, 11, 7);
    // Shaded: light on top, dark underneath, a warm rim at the bottom from the sun.
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const float c = hull.at(x, y);
            if (c <= 0) {
                continue;
            }
            const float t = (static_cast<float>(y) - (cy - 9)) / 18;
            // From 1.35 times the body colour at the top to half of it at the bottom: a red of 44
            // runs from about 59 down to 22.
            Rgb colour = body * (1.35f - 0.85f * t);
            if (t > 0.85f) {
                colour = mix(colour, Rgb{63, 36, 20}, 0.5f);
            }
            canvas.blend(x, y, clamped(colour), c);
        }
    }
    Field glass = emptyField();
    fillEllipse(glass, cx + facing * 9, cy - 2, 9, 6.5f);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            // Multiplying by the hull's coverage trims the canopy to the hull's outline.
            const float c = glass.at(x, y) * hull.at(x, y);
            if (c <= 0) {
                continue;
            }
            const float t = (static_cast<float>(y) - (cy - 8)) / 12;
            canvas.blend(x, y, mix(Rgb{48, 60, 63}, Rgb{8, 20, 34}, std::clamp(t, 0.0f, 1.0f)), c);
        }
    }
    Field glint = emptyField();
    fillEllipse(glint, cx + facing * 10, cy - 5, 3, 1.2f);
    paintThrough(canvas, glint, Rgb{63, 63, 63});

    Field skids = emptyField();
    fillLine(skids, at(-7, 7), at(-9, 13), 1.6f);
    fillLine(skids, at(7, 8), at(6, 13), 1.6f);
    // The runner, then its upturned front tip; the two lines before it are the struts.
    fillLine(skids, at(-17, 13), at(15, 13), 1.8f);
    fillLine(skids, at(15, 13), at(18, 11), 1.8f);
    paintThrough(canvas, skids, metal);
}

struct ChromeStyle {
    // Needs at least one stop, and positions that rise strictly, because the face divides by the
    // distance between neighbours.
    std::vector<GradientStop> fill;
    Rgb outline, glow;
};

// Letters with a glow around them, a drop shadow, a dark outline and a bevelled chrome face.
void paintChromeLetters(RgbCanvas& canvas, const std::vector<Contour>& contours, float top, float bottom,
                        const ChromeStyle& style) {
    Field mask = emptyField();
    fillContours(mask, contours);
    // One mask gives all the effects, by different blurs: wide for the glow, narrow for shadow and
    // outline. The one called height serves as a relief map, with sloping borders and flat
    // middles.
    const Field glow = blurred(mask, 6);
    const Field shadow = blurred(shifted(mask, 3, 4), 1);
    const Field outline = blurred(mask, 1);
    const Field height = blurred(mask, 2);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            Rgb& pixel = canvas.at(x, y);
            // Glow, shadow and outline go on in this order, so the shadow also dims the glow and
            // the outline stays clear of both.
            pixel = clamped(pixel + style.glow * glow.at(x, y) * 1.4f);
            pixel = pixel * (1 - 0.7f * shadow.at(x, y));
            // Tripling turns the soft blur into a firm border: a blurred coverage of a third
            // already gives the full outline colour.
            pixel = mix(pixel, style.outline, std::clamp(outline.at(x, y) * 3, 0.0f, 1.0f));
            const float m = mask.at(x, y);
            if (m <= 0) {
                continue;
            }
            const float t = std::clamp((static_cast<float>(y) - top) / (bottom - top), 0.0f, 1.0f);
            Rgb face = style.fill.front().colour;
            for (std::size_t i = 1; i < style.fill.size(); ++i) {
                if (t <= style.fill[i].at) {
                    const float f = (t - style.fill[i - 1].at) / (style.fill[i].at - style.fill[i - 1].at);
                    face = mix(style.fill[i - 1].colour, style.fill[i].colour, f);
                    break;
                }
                face = style.fill[i].colour;
            }
            // The bevel: edges facing the top left catch the light, the others fall into shade.
            const float gx = height.sample(x + 1, y) - height.sample(x - 1, y);
            const float gy = height.sample(x, y + 1) - height.sample(x, y - 1);
            const float light = (gx + gy) * 2.2f;
            face = light > 0 ? mix(face, Rgb{63, 63, 63}, std::min(light, 1.0f))
                             : face * std::max(0.35f, 1 + light * 0.8f);
            pixel = mix(pixel, clamped(face), m);
        }
    }
}

void paintSmallText(RgbCanvas& canvas, std::string_view text, int y, Rgb colour) {
    // Centres the text at 8 pixels a character: 11 characters take 88, so they start at column
    // 116.
    const int left = (Width - static_cast<int>(text.size()) * 8) / 2;
    const Font& font = kitFont();
    // The first pass lays the shadow one pixel right and down, the second puts the letters over
    // it.
    for (int pass = 0; pass < 2; ++pass) {
        const int offset = pass == 0 ? 1 : 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Without the cast, a character above 127 could become a negative index where char is
            // signed.
            const Glyph& glyph = font[static_cast<unsigned char>(text[i])];
            for (int row = 0; row < 8; ++row) {
                for (int column = 0; column < 8; ++column) {
                    // The highest bit of a row is its leftmost pixel.
                    if ((glyph[static_cast<std::size_t>(row)] >> (7 - column) & 1) != 0) {
                        const int x = left + static_cast<int>(i) * 8 + column + offset;
                        canvas.blend(x, y + row + offset, pass == 0 ? Rgb{2, 1, 4} : colour, 1);
                    }
                }
            }
        }
    }
}

}  // namespace

IndexedImage makeTitlePicture() {
    RgbCanvas canvas(Width, Height);
    paintSkyGradient(canvas, {{0.0f, {2, 2, 10}},
                              {0.3f, {9, 5, 24}},
                              {0.55f, {30, 9, 32}},
                              {0.7f, {56, 22, 24}},
                              {0.8f, {63, 42, 22}},
                              {1.0f, {63, 50, 26}}});
    // Before the sun, the clouds and the land, which can then cover them; the stars stay above row
    // 70.
    paintStars(canvas, 70, 40, 70, 909);
    paintSun(canvas);
    paintClouds(canvas);
    paintLand(canvas);

    // The sharp drop from light to dark between 0.44 and 0.5 puts a horizon line across the
    // letters, as if the chrome mirrored a landscape.
    const ChromeStyle chrome{{{0.0f, {28, 40, 63}}, {0.44f, {60, 62, 63}}, {0.5f, {18, 10, 30}},
                              {0.62f, {40, 22, 40}}, {1.0f, {63, 44, 22}}},
                             {3, 1, 8}, {20, 6, 28}};
    LetterLayout word{0, 12, 3.05f, 0.22f, 2};
    // Set after the rest of the layout, which the width is measured from. The slant's sideways
    // reach counts as width too, so the leaning word is centred as a whole.
    word.left = (Width - lettersWidth("ROTORVEX", word) - LetterHeight * word.slant * word.unit) / 2;
    paintChromeLetters(canvas, layoutLetters("ROTORVEX", word), word.top, word.top + LetterHeight * word.unit, chrome);

    paintHelicopter(canvas, 62, 112, 1, {44, 4, 4});
    paintHelicopter(canvas, 262, 98, -1, {6, 40, 8});

    const ChromeStyle blue{{{0.0f, {50, 63, 63}}, {0.4f, {16, 44, 63}}, {0.5f, {4, 14, 40}},
                            {0.65f, {10, 30, 58}}, {1.0f, {40, 60, 63}}},
                           {2, 2, 10}, {10, 20, 40}};
    LetterLayout two{0, 64, 5.6f, 0.18f, 0};
    two.left = (Width - lettersWidth("2", two) - LetterHeight * two.slant * two.unit) / 2;
    // Painted after the helicopters, so its glow and shadow fall on them where they reach.
    paintChromeLetters(canvas, layoutLetters("2", two), two.top, two.top + LetterHeight * two.unit, blue);

    paintSmallText(canvas, "PRESS ENTER", 186, {63, 58, 40});

    // The last step, since the result holds palette indices that can no longer be blended.
    // Spreading half of the colour error smooths the sky's ramps with less speckle than spreading
    // all of it.
    return quantizeCanvas(canvas, 256, 0.5f);
}

}  // namespace rvx::art
