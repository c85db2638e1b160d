// Supersampled shape coverage.
#include "art/shapes.h"

#include <algorithm>
#include <cmath>

namespace rvx::art {

namespace {

// Antialiased shapes by counting sample points. Each fill function passes a bounding box and an
// inside test to fillBounded, which tries 4x4 points in each pixel and adds the share that hit to
// the field. Fills add up, so a shape can be built from several calls before paintThrough blends
// one colour through the result.
constexpr int Samples = 4;

// Follows a ray from the point to the right and flips the answer at each edge it crosses, over all
// contours together; that is how an inner contour cuts a hole.
bool insideContours(const std::vector<Contour>& contours, float x, float y) {
    bool inside = false;
    for (const Contour& contour : contours) {
        const std::size_t n = contour.size();
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const Point& a = contour[i];
            const Point& b = contour[j];
            // The one-sided comparison counts a corner shared by two edges once, and skips level
            // edges, so the divisor is not 0.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
                inside = !inside;
            }
        }
    }
    return inside;
}

template <typename Inside>
void fillBounded(Field& coverage, float left, float top, float right, float bottom, Inside inside) {
    const int x0 = std::max(0, static_cast<int>(std::floor(left)));
    const int y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int x1 = std::min(coverage.width() - 1, static_cast<int>(std::ceil(right)));
    const int y1 = std::min(coverage.height() - 1, static_cast<int>(std::ceil(bottom)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < Samples; ++sy) {
                for (int sx = 0; sx < Samples; ++sx) {
                    const float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / Samples;
                    const float py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / Samples;
                    hits += inside(px, py) ? 1 : 0;
                }
            }
            if (hits > 0) {
                float& c = coverage.at(x, y);
                // 8 hits of 16 add 0.5; overlapping fills stop at 1.
                c = std::min(1.0f, c + static_cast<float>(hits) / (Samples * Samples));
            }
        }
    }
}

}  // namespace

void fillContours(Field& coverage, const std::vector<Contour>& contours) {
    // Starting inside out, the box stays empty when there are no points, and nothing is filled.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const Contour& contour : contours) {
        for (const Point& p : contour) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
    }
    fillBounded(coverage, left, top, right, bottom,
                [&](float x, float y) { return insideContours(contours, x, y); });
}

void fillEllipse(Field& coverage, float cx, float cy, float rx, float ry) {
    fillBounded(coverage, cx - rx, cy - ry, cx + rx, cy + ry, [&](float x, float y) {
        const float dx = (x - cx) / rx;
        const float dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1;
    });
}

void fillLine(Field& coverage, Point a, Point b, float width) {
    const float r = width / 2;
    fillBounded(coverage, std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r,
                std::max(a.y, b.y) + r, [&](float x, float y) {
                    const float vx = b.x - a.x, vy = b.y - a.y;
                    const float length2 = vx * vx + vy * vy;
                    // The nearest place on the segment, 0 at a and 1 at b. Clamping it makes the
                    // round ends; a line of no length becomes a dot.
                    float t = length2 > 0 ? ((x - a.x) * vx + (y - a.y) * vy) / length2 : 0;
                    t = std::clamp(t, 0.0f, 1.0f);
                    const float dx = a.x + t * vx - x, dy = a.y + t * vy - y;
                    return dx * dx + dy * dy <= r * r;
                });
}

// The field must be at least as large as the canvas.
void paintThrough(RgbCanvas& canvas, const Field& coverage, Rgb colour) {
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            canvas.blend(x, y, colour, coverage.at(x, y));
        }
    }
}

}  // namespace rvx::art
