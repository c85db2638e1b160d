// Writes what a run saw (key changes per pass, clock readings) as a script that replays it.
#pragma once

#include <array>
#include <fstream>
#include <string>

#include "platform/keys.h"

namespace rvx {

class Recorder {
public:
    explicit Recorder(const std::string& path);
    bool ok() const { return static_cast<bool>(out_); }

    // At the start of each pass, after the key table was brought up to date.
    void pass(long passIndex, const KeyTable& keys);
    // A time-of-day reading that a replay would not give by itself.
    void clock(double secondsSinceMidnight);
    // The run ends at the start of pass passIndex (the window was closed), so a replay ends there too.
    void end(long passIndex);

private:
    void catchUp();
    std::ofstream out_;
    std::array<bool, KeyCount> recorded_{};
    long currentPass_ = 0;
    long writtenPass_ = 0;
};

}  // namespace rvx
