#include "kit/random.h"

#include <bit>
#include <cstring>

namespace rvx {

// PCG32 (XSH RR) with a fixed increment.
std::uint32_t Random::next32() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<int>(old >> 59u);
    return std::rotr(xorshifted, rot);
}

double Random::next() { return next32() * (1.0 / 4294967296.0); }

void Random::mix(double secondsSinceMidnight) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &secondsSinceMidnight, sizeof bits);
    // splitmix64 finaliser: nearby clock readings give unrelated hashes.
    bits += 0x9e3779b97f4a7c15ULL;
    bits = (bits ^ (bits >> 30)) * 0xbf58476d1ce4e5b9ULL;
    bits = (bits ^ (bits >> 27)) * 0x94d049bb133111ebULL;
    bits ^= bits >> 31;
    state_ ^= bits;
}

}  // namespace rvx
