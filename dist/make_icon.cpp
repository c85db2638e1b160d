// rvx-make-icon: draws the desktop icon, the two players' helicopters from the game's own sprite
// sheet over a dusk sky, as a 64x64 PNG.
#include <cstdio>
#include <string>
#include <vector>

#include "art/game_palette.h"
#include "art/preview.h"
#include "art/sprites.h"

namespace rvx::art {
namespace {

constexpr int IconSize = 64;

// One rotor frame of the helicopter (15x7), in the colours of one player: the sheet's body is
// player 2's green (2), which the game paints over with red (4) for player 1.
std::vector<std::uint8_t> helicopter(int player) {
    const std::vector<std::uint8_t> sheet = makeHelicopterSheet();
    std::vector<std::uint8_t> frame(sheet.begin(), sheet.begin() + HeliSheetWidth * 7);
    if (player == 1) {
        for (std::uint8_t& pixel : frame) {
            if (pixel == Green) pixel = Red;
        }
    }
    return frame;
}

std::vector<std::uint8_t> mirrored(const std::vector<std::uint8_t>& frame) {
    std::vector<std::uint8_t> out(frame.size());
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < HeliSheetWidth; ++x) out[y * HeliSheetWidth + x] = frame[y * HeliSheetWidth + HeliSheetWidth - 1 - x];
    }
    return out;
}

RgbImage makeIcon() {
    RgbImage icon(IconSize, IconSize);
    const Colour6 top{4, 6, 18}, bottom{40, 22, 14};
    for (int y = 0; y < IconSize; ++y) {
        const float t = static_cast<float>(y) / (IconSize - 1);
        const Colour6 row = toColour6(mix(toRgb(top), toRgb(bottom), t * t));
        for (int x = 0; x < IconSize; ++x) icon.put(x, y, row);
    }
    const std::array<Colour6, 256>& palette = gameColours();
    // Player 1 large in front, flying left; player 2 smaller behind him, flying the other way.
    const std::vector<std::uint8_t> redFrame = helicopter(1);
    const std::vector<std::uint8_t> greenFrame = mirrored(helicopter(2));
    RgbImage small = enlarged(showIndexed(greenFrame, HeliSheetWidth, 7, palette), 2);
    RgbImage large = enlarged(showIndexed(redFrame, HeliSheetWidth, 7, palette), 4);
    // Colour 0 is transparent in the sprites: copy only the pixels that are not the backdrop's black.
    const auto over = [&](const RgbImage& picture, const std::vector<std::uint8_t>& indexes, int factor, int left, int topRow) {
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                if (indexes[(y / factor) * HeliSheetWidth + x / factor] == 0) continue;
                const std::uint8_t* c = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
                const int tx = left + x, ty = topRow + y;
                if (tx < 0 || ty < 0 || tx >= IconSize || ty >= IconSize) continue;
                std::uint8_t* out = &icon.rgb[(static_cast<std::size_t>(ty) * IconSize + tx) * 3];
                out[0] = c[0];
                out[1] = c[1];
                out[2] = c[2];
            }
        }
    };
    over(small, greenFrame, 2, 30, 8);
    over(large, redFrame, 4, 2, 30);
    return icon;
}

}  // namespace
}  // namespace rvx::art

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rvx-make-icon OUT.png\n");
        return 2;
    }
    if (!rvx::art::savePng(argv[1], rvx::art::makeIcon())) {
        std::fprintf(stderr, "rvx-make-icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
