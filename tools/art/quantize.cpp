// Median cut with k-means refinement, and nearest-colour mapping with optional error diffusion.
#include "art/quantize.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rvx::art {

namespace {

// Green counts most for the eye, blue least.
constexpr float WeightR = 0.30f, WeightG = 0.59f, WeightB = 0.11f;

// Reduces an RGB canvas to a small 6-bit palette and one palette index per pixel. choosePalette
// splits the pixels into boxes, averages each box into a centre and lets the centres settle;
// mapToPalette then gives each pixel its nearest colour and passes the error on to its neighbours.
// Both steps measure with the same weighted squared distance, which is good only for comparing.
// quantizeCanvas runs them in that order and stores the palette with the picture.
float distance(Rgb a, Rgb b) {
    const Rgb d = a - b;
    // Mean-red weighting: reds matter more among bright colours, blues among dark ones.
    const float meanRed = (a.r + b.r) * 0.5f / 63.0f;
    return (WeightR + 0.2f * meanRed) * d.r * d.r + WeightG * d.g * d.g +
           (WeightB + 0.2f * (1 - meanRed)) * d.b * d.b;
}

float channel(Rgb c, int k) { return k == 0 ? c.r : k == 1 ? c.g : c.b; }

// A half-open run of pixels inside choosePalette's work vector. The iterators stay valid because
// that vector is only reordered, never resized.
struct Box {
    std::vector<Rgb>::iterator begin, end;
    int widest = 0;
    float spread = 0;
};

Box measured(std::vector<Rgb>::iterator begin, std::vector<Rgb>::iterator end) {
    Box box{begin, end};
    for (int k = 0; k < 3; ++k) {
        float low = 1e9f, high = -1e9f;
        for (auto it = begin; it != end; ++it) {
            low = std::min(low, channel(*it, k));
            high = std::max(high, channel(*it, k));
        }
        const float weight = k == 0 ? WeightR : k == 1 ? WeightG : WeightB;
        // The weights belong to squared differences, so a plain range takes their square root. A
        // red range of 20 counts as about 11.0 and a green range of 15 as about 11.5, so green
        // would be split first. A box of one colour, or an empty one, keeps a spread of 0.
        const float spread = (high - low) * std::sqrt(weight);
        if (spread > box.spread) {
            box.spread = spread;
            box.widest = k;
        }
    }
    return box;
}

Rgb meanOf(std::vector<Rgb>::const_iterator begin, std::vector<Rgb>::const_iterator end) {
    Rgb sum;
    for (auto it = begin; it != end; ++it) {
        sum = sum + *it;
    }
    // The lower bound of 1 avoids a division by zero for an empty range, whose mean is then the
    // zero sum.
    return sum * (1.0f / static_cast<float>(std::max<std::ptrdiff_t>(1, end - begin)));
}

}  // namespace

// Returns at most count colours, darkest first, and at least one, which mapToPalette relies on.
// Fewer come back when the picture has too few distinct colours or when centres round to the same
// one.
std::vector<Colour6> choosePalette(const std::vector<Rgb>& pixels, int count) {
    // Splitting reorders pixels, so it works on a copy.
    std::vector<Rgb> work = pixels;
    std::vector<Box> boxes{measured(work.begin(), work.end())};
    while (static_cast<int>(boxes.size()) < count) {
        // The box to split: largest spread weighted by how many pixels it holds.
        auto best = boxes.end();
        float bestScore = 0;
        for (auto it = boxes.begin(); it != boxes.end(); ++it) {
            // The square root stops sheer numbers from deciding: a spread of 4 over 100 pixels
            // scores 40 and beats a spread of 10 over 9 pixels, which scores 30.
            const float score = it->spread * std::sqrt(static_cast<float>(it->end - it->begin));
            if (it->end - it->begin > 1 && score > bestScore) {
                bestScore = score;
                best = it;
            }
        }
        // No box has any spread left, so further splits would only repeat colours.
        if (best == boxes.end()) {
            break;
        }
        // Copied because the entry is overwritten below and the push_back may move the vector,
        // which would leave best dangling.
        const Box box = *best;
        const int k = box.widest;
        auto middle = box.begin + (box.end - box.begin) / 2;
        // Puts the median in place with no larger value before it and no smaller one after it,
        // which is all a split needs and cheaper than a full sort. The chosen box has at least two
        // pixels, so neither half is empty.
        std::nth_element(box.begin, middle, box.end,
                         [k](Rgb a, Rgb b) { return channel(a, k) < channel(b, k); });
        *best = measured(box.begin, middle);
        boxes.push_back(measured(middle, box.end));
    }

    std::vector<Rgb> centres;
    for (const Box& box : boxes) {
        centres.push_back(meanOf(box.begin, box.end));
    }
    // k-means on a sample keeps this fast while the centres settle where the pixels are.
    const std::size_t step = std::max<std::size_t>(1, pixels.size() / 20000);
    for (int round = 0; round < 6; ++round) {
        std::vector<Rgb> sums(centres.size());
        std::vector<int> counts(centres.size(), 0);
        // A 320x200 picture has 64000 pixels, which makes step 3, so every third pixel takes part.
        for (std::size_t i = 0; i < pixels.size(); i += step) {
            std::size_t nearest = 0;
            float bestDistance = std::numeric_limits<float>::max();
            for (std::size_t c = 0; c < centres.size(); ++c) {
                const float d = distance(pixels[i], centres[c]);
                if (d < bestDistance) {
                    bestDistance = d;
                    nearest = c;
                }
            }
            sums[nearest] = sums[nearest] + pixels[i];
            ++counts[nearest];
        }
        for (std::size_t c = 0; c < centres.size(); ++c) {
            // A centre that attracted no sample stays where it was; averaging it would divide by
            // zero.
            if (counts[c] > 0) {
                centres[c] = sums[c] * (1.0f / static_cast<float>(counts[c]));
            }
        }
    }

    std::vector<Colour6> colours;
    for (const Rgb& centre : centres) {
        const Colour6 colour = toColour6(centre);
        // Distinct centres can meet once rounded to 6 bits, and a repeated colour would waste an
        // entry.
        if (std::find(colours.begin(), colours.end(), colour) == colours.end()) {
            colours.push_back(colour);
        }
    }
    std::sort(colours.begin(), colours.end(), [](Colour6 a, Colour6 b) {
        return luminance(toRgb(a)) < luminance(toRgb(b));
    });
    return colours;
}

// choices must not be empty. Each choice carries its own index, which need not be its position in
// the list but has to fit in a byte. A diffusion of 0 gives plain nearest-colour mapping.
std::vector<std::uint8_t> mapToPalette(const RgbCanvas& canvas, const std::vector<PaletteChoice>& choices,
                                       float diffusion) {
    const int width = canvas.width();
    const int height = canvas.height();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height, 0);
    std::vector<Rgb> error(static_cast<std::size_t>(width + 2) * 2);
    auto errorAt = [&](int row, int x) -> Rgb& {
        // Only the current row and the next are kept, taking turns by parity. Each has a spare
        // cell at both ends, so x may be -1 or width and errors pushed past the edge need no test.
        return error[static_cast<std::size_t>(row % 2) * (width + 2) + static_cast<std::size_t>(x + 1)];
    };
    for (int y = 0; y < height; ++y) {
        for (int x = -1; x <= width; ++x) {
            // The row below reuses the cells of the row above, so old errors are wiped before new
            // ones are added.
            errorAt(y + 1, x) = {};
        }
        const bool leftToRight = y % 2 == 0;
        for (int i = 0; i < width; ++i) {
            // Alternate rows run in opposite directions, which keeps the error from drifting to
            // one side and drawing slanted streaks.
            const int x = leftToRight ? i : width - 1 - i;
            const int ahead = leftToRight ? 1 : -1;
            // Clamping before the error is measured drops what no colour could show, so it cannot
            // pile up across a bright or dark area.
            const Rgb wanted = clamped(canvas.at(x, y) + errorAt(y, x) * diffusion);
            const PaletteChoice* nearest = &choices.front();
            float bestDistance = std::numeric_limits<float>::max();
            for (const PaletteChoice& choice : choices) {
                const float d = distance(wanted, toRgb(choice.colour));
                if (d < bestDistance) {
                    bestDistance = d;
                    nearest = &choice;
                }
            }
            out[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(nearest->index);
            const Rgb e = wanted - toRgb(nearest->colour);
            // The four shares add up to 16/16: an error of 8 is split into 3.5 ahead, 1.5 below
            // and behind, 2.5 straight below and 0.5 below and ahead. Diffusion scales them only
            // when they are read.
            errorAt(y, x + ahead) = errorAt(y, x + ahead) + e * (7.0f / 16);
            errorAt(y + 1, x - ahead) = errorAt(y + 1, x - ahead) + e * (3.0f / 16);
            errorAt(y + 1, x) = errorAt(y + 1, x) + e * (5.0f / 16);
            errorAt(y + 1, x + ahead) = errorAt(y + 1, x + ahead) + e * (1.0f / 16);
        }
    }
    return out;
}

// count should not exceed 256, since indexes are stored as bytes.
IndexedImage quantizeCanvas(const RgbCanvas& canvas, int count, float diffusion) {
    const std::vector<Colour6> colours = choosePalette(canvas.pixels(), count);
    std::vector<PaletteChoice> choices;
    IndexedImage image;
    image.width = canvas.width();
    image.height = canvas.height();
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // The same i goes into the choice and the file palette, which is what makes the stored
        // pixels point at the right colours.
        choices.push_back({static_cast<int>(i), colours[i]});
        setFileEntry(image.palette, static_cast<int>(i), colours[i]);
    }
    image.pixels = mapToPalette(canvas, choices, diffusion);
    return image;
}

}  // namespace rvx::art
