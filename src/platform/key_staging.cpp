/*
 * Counts presses and releases per scancode under a mutex, and hands applyTo at most one change per
 * key.
 */
#include "platform/key_staging.h"

namespace rvx {

void KeyStaging::change(int code, bool down) {
    if (code <= 0 || code >= KeyCount) return;
    const double now = clock_ ? clock_() : 0;
    const std::lock_guard lock(mutex_);
    heardAt_[code] = now;
    if (down) {
        ++downCount_[code];
        wentDown_[code] = true;
    } else if (downCount_[code] > 0) {
        // An up that comes after releaseAll finds the count at 0 and is dropped, so the next down
        // still counts from 0 to 1.
        --downCount_[code];
    }
}

void KeyStaging::releaseAll() {
    const double now = clock_ ? clock_() : 0;
    const std::lock_guard lock(mutex_);
    // wentDown_ is left alone, so a key pressed since the last applyTo still shows as held for one
    // pass.
    downCount_.fill(0);
    heardAt_.fill(now);
}

void KeyStaging::applyTo(KeyTable& keys, std::vector<KeyStamp>* read) {
    const std::lock_guard lock(mutex_);
    for (int code = 0; code < KeyCount; ++code) {
        const bool held = downCount_[code] > 0 || wentDown_[code];
        wentDown_[code] = false;
        // Only real changes reach the table, as a keyboard interrupt would only report those.
        if (held == applied_[code]) continue;
        keys.set(code, held);
        applied_[code] = held;
        if (read) read->push_back({code, held, heardAt_[code]});
    }
}

}  // namespace rvx
