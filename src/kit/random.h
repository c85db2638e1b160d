// The program's one random generator: fixed start, uniform numbers in [0, 1), time-of-day mixing.
#pragma once

#include <bit>
#include <cstdint>

namespace rvx {

class Random {
public:
    // Inline: the screen effect draws 320 numbers a frame, where a call per number cost as much
    // as the number.
    double next() { return next32() * (1.0 / 4294967296.0); }
    // XORs a hash of the time of day into the state: the rest of the state stays, so two mixings
    // of the same time still lead to different numbers.
    void mix(double secondsSinceMidnight);
    std::uint64_t state() const { return state_; }
    // Both machines of a net match start it from the host's state.
    void setState(std::uint64_t state) { state_ = state; }

private:
    // PCG32 (XSH RR) with a fixed increment.
    std::uint32_t next32() {
        std::uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
        auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        auto rot = static_cast<int>(old >> 59u);
        return std::rotr(xorshifted, rot);
    }
    std::uint64_t state_ = 0x853c49e6748fea9bULL;  // the same start in every run
};

}  // namespace rvx
