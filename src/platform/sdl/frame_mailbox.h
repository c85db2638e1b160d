// The game's newest picture, handed from the game's thread to the window's. Handing it over
// never waits for the window: a picture the window has not taken yet is replaced by the newer
// one, so however slow the display is, the game keeps its pace and the window always shows the
// latest finished frame.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/platform.h"
#include "platform/key_staging.h"
#include "platform/text_screen.h"

namespace rvx {

struct Frame {
    bool text = false;  // the text screen, else layer 0 in the palette
    std::array<std::uint8_t, ScreenBytes> layer{};
    Palette palette{};
    TextScreen textScreen;
    long pass = -1;  // the pass that presented it
    // Key changes read by the passes behind this frame and the frames it replaced, not shown yet.
    std::vector<KeyStamp> keys;
};

// The picture of a frame: the text screen, or layer 0 and the palette (the other part is left as
// it was, unread).
void copyPicture(const Frame& from, Frame& to);

class FrameMailbox {
public:
    void postPicture(const std::uint8_t* layer0, const Palette& palette, long pass, std::vector<KeyStamp> keys);
    void postText(const TextScreen& screen, long pass, std::vector<KeyStamp> keys);
    // Moves the newest frame into `frame` when one came since the last take.
    bool take(Frame& frame);
    bool hasNew() const;

private:
    void post(long pass, std::vector<KeyStamp>& keys);

    mutable std::mutex mutex_;
    Frame newest_;
    bool fresh_ = false;
};

}  // namespace rvx
