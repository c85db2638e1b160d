// Filled shapes painted with antialiasing: polygons (even-odd, so contours can cut holes),
// ellipses and thick lines, each as a coverage field of 0-1.
#pragma once

#include <vector>

#include "art/canvas.h"

namespace rvx::art {

struct Point {
    float x = 0, y = 0;
};
using Contour = std::vector<Point>;

// Coverage of the pixels by the contours under the even-odd rule, from 4x4 samples a pixel.
void fillContours(Field& coverage, const std::vector<Contour>& contours);
void fillEllipse(Field& coverage, float cx, float cy, float rx, float ry);
// A line of the given width with round ends.
void fillLine(Field& coverage, Point a, Point b, float width);

// Paints colour over the canvas through the coverage field.
void paintThrough(RgbCanvas& canvas, const Field& coverage, Rgb colour);

}  // namespace rvx::art
