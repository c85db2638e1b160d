// The program's one random generator: fixed start, uniform numbers in [0, 1), time-of-day mixing.
#pragma once

#include <cstdint>

namespace rvx {

class Random {
public:
    double next();
    // XORs a hash of the time of day into the state: the rest of the state stays, so two mixings
    // of the same time still lead to different numbers.
    void mix(double secondsSinceMidnight);
    std::uint64_t state() const { return state_; }

private:
    std::uint32_t next32();
    std::uint64_t state_ = 0x853c49e6748fea9bULL;  // the same start in every run
};

}  // namespace rvx
