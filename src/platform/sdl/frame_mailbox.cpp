/*
 * Keeps one frame under one mutex: a post overwrites the picture and sets fresh_, and take copies
 * the picture out and clears the flag. Key stamps are handled apart from the picture, piling up
 * over posts until a take carries them off.
 */
#include "platform/sdl/frame_mailbox.h"

#include <cstring>

namespace rvx {

void copyPicture(const Frame& from, Frame& to) {
    to.text = from.text;
    if (from.text) {
        to.textScreen = from.textScreen;
    } else {
        to.layer = from.layer;
        to.palette = from.palette;
    }
}

void FrameMailbox::postPicture(const std::uint8_t* layer0, const Palette& palette, long pass,
                               std::vector<KeyStamp> keys) {
    // The lock covers post as well, which takes none of its own: a std::mutex must not be locked
    // twice by one thread.
    const std::lock_guard lock(mutex_);
    newest_.text = false;
    std::memcpy(newest_.layer.data(), layer0, ScreenBytes);
    newest_.palette = palette;
    post(pass, keys);
}

void FrameMailbox::postText(const TextScreen& screen, long pass, std::vector<KeyStamp> keys) {
    const std::lock_guard lock(mutex_);
    newest_.text = true;
    newest_.textScreen = screen;
    post(pass, keys);
}

// The keys of a frame replaced before it was shown go with the frame that replaces it: they are
// shown for the first time there.
void FrameMailbox::post(long pass, std::vector<KeyStamp>& keys) {
    newest_.pass = pass;
    if (!fresh_) newest_.keys.clear();
    newest_.keys.insert(newest_.keys.end(), keys.begin(), keys.end());
    fresh_ = true;
}

bool FrameMailbox::take(Frame& frame) {
    const std::lock_guard lock(mutex_);
    if (!fresh_) return false;
    copyPicture(newest_, frame);
    frame.pass = newest_.pass;
    // The swap hands the stamps over without copying them, but leaves the caller's old ones here,
    // so they are dropped at once.
    frame.keys.swap(newest_.keys);
    newest_.keys.clear();
    fresh_ = false;
    return true;
}

bool FrameMailbox::hasNew() const {
    const std::lock_guard lock(mutex_);
    return fresh_;
}

}  // namespace rvx
