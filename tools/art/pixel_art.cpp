// Painting character-row pictures.
#include "art/pixel_art.h"

#include <stdexcept>
#include <string>

namespace rvx::art {

// Stamps a picture written as rows of characters into an indexed image, looking each character up
// in the legend. A dot writes colour 0 over what was there; it does not leave the pixel alone.
void paintPixelArt(IndexedImage& image, int x, int y, const std::vector<std::string_view>& rows,
                   const Legend& legend) {
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t column = 0; column < rows[row].size(); ++column) {
            const char c = rows[row][column];
            int colour = 0;
            if (c != '.') {
                const auto found = legend.find(c);
                // Checked before clipping, so an unknown character throws even where it falls
                // outside the image. Pixels painted before it stay painted.
                if (found == legend.end()) {
                    throw std::logic_error(std::string("pixel art uses '") + c + "', which has no colour");
                }
                colour = found->second;
            }
            const int px = x + static_cast<int>(column);
            const int py = y + static_cast<int>(row);
            if (px >= 0 && py >= 0 && px < image.width && py < image.height) {
                image.pixels[static_cast<std::size_t>(py) * image.width + px] = static_cast<std::uint8_t>(colour);
            }
        }
    }
}

}  // namespace rvx::art
