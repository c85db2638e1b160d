#include "kit/random.h"

#include <cstring>

namespace rvx {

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
