// The window's 4:3 picture worked out on the CPU: the same picture the texture path draws, for
// windows whose renderer would only emulate a graphics card in software.
#pragma once

#include <cstdint>
#include <vector>

namespace rvx {

struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The largest 4:3 rectangle centred in a drawable area of this size.
PictureRect aspectRectangle(int width, int height);

// The smallest whole factor that makes `source` at least `target` long, within a texture limit
// (0: none).
int upscaleFactor(int source, int target, int maximumSize = 0);

// An opaque ARGB8888 picture, rows `width` pixels apart.
struct ArgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Nearest-then-smooth: the source goes up by whole factors without filtering, so every source
// pixel stays a sharp block, and only the last step to the destination size is filtered
// linearly. Sampling at each destination pixel's centre, with weights rounded to 1/256 and each
// blend rounded to nearest, is what a graphics card's linear filter does with the texture path's
// upscaled picture, so both paths show the same pixels.
class PictureScaler {
public:
    // Writes width x height pixels at `destination`, rows `pitchPixels` apart.
    void scale(const ArgbPicture& source, std::uint32_t* destination, int pitchPixels, int width, int height);

private:
    // Where one destination column (or row) samples the source: two source pixels and the weight
    // of the second, in 1/256.
    struct Tap {
        int first = 0;
        int second = 0;
        int weight = 0;
    };
    static std::vector<Tap> tapsFor(int sourceLength, int destinationLength);
    void prepare(const ArgbPicture& source, int width, int height);

    int sourceWidth_ = 0, sourceHeight_ = 0, width_ = 0, height_ = 0;
    std::vector<Tap> columns_;
    std::vector<Tap> rows_;
    std::vector<std::uint32_t> wideRows_;  // every source row scaled to the destination width
};

}  // namespace rvx
