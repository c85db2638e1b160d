// The two headerless sprite sheets: the flag and the home bases, and the helicopter.
#include <gtest/gtest.h>

#include <set>

#include "data/data_files.h"
#include "kit/image_codec.h"

namespace rvx {
namespace {

struct Sheet {
    int width;
    std::vector<std::uint8_t> bytes;

    std::set<int> coloursIn(int x1, int y1, int x2, int y2) const {
        std::set<int> colours;
        for (int y = y1; y <= y2; ++y) {
            for (int x = x1; x <= x2; ++x) colours.insert(bytes[static_cast<std::size_t>(y * width + x)]);
        }
        return colours;
    }
};

bool holdsAny(const std::set<int>& colours, std::initializer_list<int> wanted) {
    for (const int c : wanted) {
        if (colours.contains(c)) return true;
    }
    return false;
}

TEST(BundledSprites, FlagSheetHoldsTheFlagAGapAndBothHomeBasesInTheirColours) {
    const Sheet sheet{48, test::fileBytes(test::DataDir / "ctfgfx.raw")};
    ASSERT_EQ(sheet.bytes.size(), 48u * 16);
    EXPECT_EQ(sheet.coloursIn(8, 0, 15, 15), std::set<int>{0});
    const std::set<int> flag = sheet.coloursIn(0, 0, 7, 15);
    EXPECT_GT(flag.size(), 2u);
    EXPECT_FALSE(holdsAny(flag, {2, 4, 10, 12})) << "the flag belongs to neither player";
    // Player 1 is red (4, 12), player 2 green (2, 10).
    const std::set<int> base1 = sheet.coloursIn(16, 0, 31, 15);
    const std::set<int> base2 = sheet.coloursIn(32, 0, 47, 15);
    EXPECT_TRUE(holdsAny(base1, {4, 12}));
    EXPECT_FALSE(holdsAny(base1, {2, 10}));
    EXPECT_TRUE(holdsAny(base2, {2, 10}));
    EXPECT_FALSE(holdsAny(base2, {4, 12}));
}

TEST(BundledSprites, HelicopterHasTwoRotorFramesWithABodyInColourTwo) {
    const Sheet sheet{15, test::fileBytes(test::DataDir / "erccop.raw")};
    ASSERT_EQ(sheet.bytes.size(), 15u * 14);
    std::vector<std::uint8_t> frames[2];
    for (int frame = 0; frame < 2; ++frame) {
        const std::set<int> colours = sheet.coloursIn(0, 7 * frame, 14, 7 * frame + 6);
        EXPECT_TRUE(colours.contains(2)) << "frame " << frame;
        // Colour 4 would stay as it is for player 2 and could not be told from player 1's body.
        EXPECT_FALSE(colours.contains(4)) << "frame " << frame;
        // The menus show it before the first level sets colours 16-127: keep to the 16 text
        // colours, which are the same in every palette the game shows.
        EXPECT_LT(*colours.rbegin(), 16) << "frame " << frame;
        // The reference point, where walls are felt, lies on the body.
        EXPECT_EQ(sheet.bytes[static_cast<std::size_t>((7 * frame + 4) * 15 + 7)], 2) << "frame " << frame;
        frames[frame].assign(sheet.bytes.begin() + 105 * frame, sheet.bytes.begin() + 105 * (frame + 1));
    }
    EXPECT_NE(frames[0], frames[1]) << "the rotor must turn";
}

TEST(BundledSprites, BothHelicopterColoursStandOutFromTheBackdrop) {
    // Against every colour of the backdrop's ramp, the bodies of both players differ clearly.
    IndexedImage backdrop;
    ASSERT_TRUE(decodeImage(test::fileBytes(test::DataDir / "sandback.bmp"), backdrop));
    const std::set<int> used(backdrop.pixels.begin(), backdrop.pixels.end());
    for (const int body : {2, 4}) {
        const auto& b = test::TextColours[static_cast<std::size_t>(body)];
        for (const int index : used) {
            int distance2 = 0;
            for (int k = 0; k < 3; ++k) {
                const int d = backdrop.palette[static_cast<std::size_t>(index * 3 + k)] / 4 - b[static_cast<std::size_t>(k)];
                distance2 += d * d;
            }
            EXPECT_GT(distance2, 20 * 20) << "body colour " << body << " against backdrop colour " << index;
        }
    }
}

}  // namespace
}  // namespace rvx
