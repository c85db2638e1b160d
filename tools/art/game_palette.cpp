// The game palette's ramps, chosen so that every tile material has five or six shades and the
// backdrop a long dark ramp of its own.
#include "art/game_palette.h"

#include <stdexcept>

namespace rvx::art {

namespace {

// Builds the game's 256-entry colour table from fixed colours. The text colours come first, then
// the backdrop ramp, two reserved entries and the material ramps, packed one after another.
// buildRamps takes each ramp's first entry from a running counter, so the order of its add calls
// decides the palette indexes. The tables are built on first use and then kept for the rest of the
// run, so callers may hold on to the references they get.
std::vector<Colour6> interpolated(const std::vector<Colour6>& keys, int count) {
    std::vector<Colour6> out;
    for (int i = 0; i < count; ++i) {
        // Spreads the shades evenly over the keys, both ends included. With 16 shades and 6 keys t
        // is i / 3, so shade 4 lies a third of the way from key 1 to key 2. Both count and the
        // number of keys must be at least 2.
        const float t = static_cast<float>(i) / static_cast<float>(count - 1) *
                        static_cast<float>(keys.size() - 1);
        // The last shade has t equal to the last key's position, 5 for six keys. Holding k at 4
        // keeps k + 1 inside the list and lets the fraction reach 1.
        const auto k = std::min(static_cast<std::size_t>(t), keys.size() - 2);
        out.push_back(toColour6(mix(toRgb(keys[k]), toRgb(keys[k + 1]), t - static_cast<float>(k))));
    }
    return out;
}

std::vector<Ramp> buildRamps() {
    std::vector<Ramp> ramps;
    int next = 16;
    auto add = [&](std::string_view name, std::vector<Colour6> colours) {
        // The backdrop's 16 shades fill 16-31 and end just short of entry 32, so they pass; a 17th
        // shade would throw.
        if (next <= TileOwnColourB && next + static_cast<int>(colours.size()) > TileOwnColourA) {
            throw std::logic_error("a ramp runs over the tile picture's own entries");
        }
        ramps.push_back({name, next, std::move(colours)});
        // The size is read from the stored ramp because colours has been moved from by now.
        next += static_cast<int>(ramps.back().colours.size());
    };
    // The backdrop: a dusky violet-grey rock, dark enough that tiles, helicopters and shots stand out.
    add("backdrop", interpolated({{2, 2, 4}, {5, 4, 8}, {9, 8, 13}, {13, 12, 17}, {18, 16, 21}, {24, 22, 26}}, 16));
    // Skips the two reserved entries, so rock starts at 34.
    next = TileOwnColourB + 1;
    add("rock", {{11, 9, 8}, {17, 14, 12}, {24, 20, 16}, {31, 26, 21}, {38, 33, 27}, {47, 42, 35}});
    add("brick", {{17, 5, 4}, {26, 9, 6}, {35, 13, 8}, {44, 19, 11}, {52, 27, 16}, {59, 39, 26}});
    add("steel", {{9, 11, 15}, {15, 18, 23}, {22, 26, 32}, {30, 35, 42}, {40, 45, 52}, {53, 57, 62}});
    add("rust", {{19, 8, 2}, {30, 14, 3}, {42, 21, 4}, {52, 31, 7}, {59, 42, 13}, {63, 54, 28}});
    add("crystal", {{3, 12, 20}, {5, 21, 31}, {9, 31, 43}, {17, 43, 55}, {33, 56, 62}, {53, 63, 63}});
    add("stone", {{15, 15, 17}, {24, 24, 26}, {33, 33, 35}, {43, 43, 44}, {54, 54, 54}});
    add("wood", {{15, 8, 3}, {23, 13, 5}, {31, 19, 8}, {39, 26, 12}, {47, 34, 17}, {55, 44, 25}});
    add("grass", {{5, 13, 3}, {8, 20, 4}, {13, 29, 6}, {20, 38, 9}, {30, 48, 14}, {42, 58, 22}});
    add("earth", {{14, 8, 5}, {21, 13, 8}, {28, 18, 11}, {35, 24, 15}, {43, 31, 20}});
    add("ice", {{14, 22, 35}, {23, 35, 49}, {35, 48, 59}, {48, 58, 63}, {60, 63, 63}});
    add("lava", {{22, 3, 1}, {36, 8, 1}, {50, 17, 1}, {61, 31, 3}, {63, 48, 12}});
    add("sand", {{31, 22, 11}, {40, 30, 15}, {48, 38, 21}, {55, 46, 28}, {61, 55, 38}});
    add("gold", {{27, 16, 1}, {41, 27, 2}, {53, 39, 6}, {61, 51, 15}, {63, 61, 38}});
    add("circuit", {{2, 11, 7}, {3, 19, 11}, {5, 28, 15}, {10, 39, 21}, {25, 54, 34}});
    add("copper", {{20, 9, 4}, {31, 15, 7}, {42, 23, 11}, {52, 33, 18}, {60, 46, 30}});
    add("marble", {{35, 31, 34}, {43, 39, 42}, {50, 46, 49}, {56, 53, 55}, {62, 60, 61}});
    add("amethyst", {{14, 5, 21}, {23, 9, 33}, {33, 15, 45}, {45, 26, 57}, {57, 42, 63}});
    add("shadow", {{2, 2, 3}, {6, 6, 8}});
    // The ramps as listed fill the range exactly, with shadow at 126 and 127 and next ending on
    // 128. One more shade anywhere throws unless another is taken away.
    if (next > 128) {
        throw std::logic_error("the game palette's ramps need more than 128 entries");
    }
    return ramps;
}

}  // namespace

// Gives a palette index, not a colour: shade 9 of the six-shade rock ramp is 34 + 5 = 39. The ramp
// must hold at least one colour, or the clamp's upper bound falls below its lower one.
int Ramp::operator[](int shade) const {
    return first + std::clamp(shade, 0, count() - 1);
}

const std::vector<Ramp>& gameRamps() {
    static const std::vector<Ramp> ramps = buildRamps();
    return ramps;
}

// Names must match exactly. An unknown name throws instead of falling back to some other ramp.
const Ramp& ramp(std::string_view name) {
    for (const Ramp& r : gameRamps()) {
        if (r.name == name) {
            return r;
        }
    }
    throw std::logic_error("no such ramp");
}

const std::array<Colour6, 16>& textColours() {
    // The order must follow the TextColour enum, whose values are used as indexes. The bright half
    // is the plain half with 21 added to each component, except that brown has its green halved to
    // 21 and so is not simply a darker yellow.
    static const std::array<Colour6, 16> colours{{
        {0, 0, 0}, {0, 0, 42}, {0, 42, 0}, {0, 42, 42}, {42, 0, 0}, {42, 0, 42}, {42, 21, 0}, {42, 42, 42},
        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
    }};
    return colours;
}

const std::array<Colour6, 2>& tileOwnColours() {
    // A cold glow for crystals and lights, a hot one for lava and warning lamps.
    static const std::array<Colour6, 2> colours{{{34, 63, 60}, {63, 40, 8}}};
    return colours;
}

const std::array<Colour6, 256>& gameColours() {
    static const std::array<Colour6, 256> colours = [] {
        // Starting from zeroes is what leaves the entries no ramp reaches, 128-255, black.
        std::array<Colour6, 256> c{};
        for (int i = 0; i < 16; ++i) {
            c[static_cast<std::size_t>(i)] = textColours()[static_cast<std::size_t>(i)];
        }
        c[TileOwnColourA] = tileOwnColours()[0];
        c[TileOwnColourB] = tileOwnColours()[1];
        for (const Ramp& r : gameRamps()) {
            for (int i = 0; i < r.count(); ++i) {
                c[static_cast<std::size_t>(r.first + i)] = r.colours[static_cast<std::size_t>(i)];
            }
        }
        return c;
    }();
    return colours;
}

}  // namespace rvx::art
