// The hand-over from the game's thread to the window's: the newest frame wins, and a frame never
// taken hands its keys on.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/frame_mailbox.h"

namespace rvx {
namespace {

std::vector<std::uint8_t> layerOf(std::uint8_t colour) { return std::vector<std::uint8_t>(ScreenBytes, colour); }

TEST(FrameMailbox, TheNewestFrameIsTakenOnceWithTheKeysOfTheFramesItReplaced) {
    FrameMailbox mailbox;
    Frame frame;
    EXPECT_FALSE(mailbox.take(frame)) << "nothing posted yet";

    Palette palette{};
    mailbox.postPicture(layerOf(1).data(), palette, 10, {{30, true, 0.5}});
    palette[3] = 63;
    mailbox.postPicture(layerOf(2).data(), palette, 11, {{30, false, 0.6}});
    mailbox.postPicture(layerOf(3).data(), palette, 12, {});
    ASSERT_TRUE(mailbox.hasNew());
    ASSERT_TRUE(mailbox.take(frame));
    EXPECT_FALSE(frame.text);
    EXPECT_EQ(frame.pass, 12);
    EXPECT_EQ(frame.layer[0], 3);
    EXPECT_EQ(frame.layer[ScreenBytes - 1], 3);
    EXPECT_EQ(frame.palette[3], 63);
    ASSERT_EQ(frame.keys.size(), 2u) << "keys of frames never shown are first shown with the newest";
    EXPECT_TRUE(frame.keys[0].down);
    EXPECT_FALSE(frame.keys[1].down);

    EXPECT_FALSE(mailbox.take(frame)) << "a frame is taken once";
    EXPECT_FALSE(mailbox.hasNew());

    // Keys already handed over do not come again.
    TextScreen screen;
    screen.at(0, 0).character = 'A';
    mailbox.postText(screen, 13, {});
    ASSERT_TRUE(mailbox.take(frame));
    EXPECT_TRUE(frame.text);
    EXPECT_EQ(frame.textScreen.at(0, 0).character, 'A');
    EXPECT_EQ(frame.pass, 13);
    EXPECT_TRUE(frame.keys.empty());
}

}  // namespace
}  // namespace rvx
