// Key changes from a window's or a page's events, held back until the next pass brings them to the
// key table. The events may come on another thread than the game's (the window's does).
#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/keys.h"

namespace rvx {

// A key change the game read, and when the window heard of it (seconds on the window's clock).
struct KeyStamp {
    int code = 0;
    bool down = false;
    double heardAt = 0;
};

class KeyStaging {
public:
    // clock: the time a change is heard at; without it, 0.
    explicit KeyStaging(std::function<double()> clock = {}) : clock_(std::move(clock)) {}

    // A set-1 key went down or up (several window keys may share a code: both Ctrls).
    void change(int code, bool down);
    // Releases that happen while another window has the keyboard never arrive.
    void releaseAll();
    // At the start of a pass: the table takes the staged state. A key that went down and up since
    // the last pass is held for this pass and released at the next, so no tap is lost. Each change
    // that reached the table is added to `read`, with the time its latest event was heard.
    void applyTo(KeyTable& keys, std::vector<KeyStamp>* read = nullptr);

private:
    std::function<double()> clock_;
    std::mutex mutex_;
    std::array<int, KeyCount> downCount_{};
    std::array<bool, KeyCount> wentDown_{};
    std::array<bool, KeyCount> applied_{};
    std::array<double, KeyCount> heardAt_{};
};

}  // namespace rvx
