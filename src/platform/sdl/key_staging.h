// Key changes from window events, held back until the next pass brings them to the key table.
#pragma once

#include <array>

#include "platform/keys.h"

namespace rvx {

class KeyStaging {
public:
    // A set-1 key went down or up (several window keys may share a code: both Ctrls).
    void change(int code, bool down);
    // Releases that happen while another window has the keyboard never arrive.
    void releaseAll();
    // At the start of a pass: the table takes the staged state. A key that went down and up since
    // the last pass is held for this pass and released at the next, so no tap is lost.
    void applyTo(KeyTable& keys);

private:
    std::array<int, KeyCount> downCount_{};
    std::array<bool, KeyCount> wentDown_{};
    std::array<bool, KeyCount> applied_{};
};

}  // namespace rvx
