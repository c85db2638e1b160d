// The pilots' own random numbers. They never draw from the game's generator, whose numbers place
// the helicopters and goals: a computer playing leaves those as they would be.
#pragma once

#include <cstdint>

namespace rvx::bot {

class PilotRandom {
public:
    explicit PilotRandom(std::uint64_t seed = 1) : state_(seed) {}
    // SplitMix64: any seed, 0 included, gives a good sequence.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [low, high].
    int between(int low, int high) {
        return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
    }

private:
    std::uint64_t state_;
};

}  // namespace rvx::bot
