/*
 * Compares each pass's keys with the last state written and records only the differences. Quiet
 * passes write nothing; their number adds up until the next key change, clock reading or end
 * writes it as one wait.
 */
#include "platform/recorder.h"

#include <cstdio>

#include "platform/os.h"

namespace rvx {

Recorder::Recorder(const std::string& path) : out_(os::pathOf(path), std::ios::binary | std::ios::trunc) {
    out_ << "# recorded by rotorvex: replay with --headless --script\n";
}

void Recorder::pass(long passIndex, const KeyTable& keys) {
    currentPass_ = passIndex;
    for (int code = 0; code < KeyCount; ++code) {
        if (keys.held[code] == recorded_[code]) continue;
        catchUp();
        out_ << (keys.held[code] ? "down " : "up ") << nameOfScancode(code) << '\n';
        recorded_[code] = keys.held[code];
    }
    out_.flush();
}

void Recorder::clock(double secondsSinceMidnight) {
    catchUp();
    char text[64];
    // Seventeen significant digits are enough for the replay to read back the same double.
    std::snprintf(text, sizeof text, "%.17g", secondsSinceMidnight);
    out_ << "clock " << text << '\n';
}

void Recorder::end(long passIndex) {
    currentPass_ = passIndex;
    catchUp();
    out_ << "end\n";
    out_.flush();
}

// Commands run at the start of a pass; "wait N" carries the script to the pass N later.
void Recorder::catchUp() {
    // Changes at passes 3 and 10 give "wait 3", then "wait 7"; a second change in pass 10 gives no
    // wait.
    if (currentPass_ > writtenPass_) {
        out_ << "wait " << currentPass_ - writtenPass_ << '\n';
        writtenPass_ = currentPass_;
    }
}

}  // namespace rvx
