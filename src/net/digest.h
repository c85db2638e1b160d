// A 64-bit running digest of 32-bit words: every word passes through a bijective step, so two
// sequences that differ in a single word always end on different digests.
#pragma once

#include <cstdint>
#include <span>

namespace rvx::net {

class Digest {
public:
    void word(std::uint32_t w) { state_ = (state_ ^ w) * 0x100000001b3ULL; }
    void wide(std::uint64_t w) {
        word(static_cast<std::uint32_t>(w));
        word(static_cast<std::uint32_t>(w >> 32));
    }
    void bytes(std::span<const std::uint8_t> bytes) {
        word(static_cast<std::uint32_t>(bytes.size()));
        for (std::uint8_t b : bytes) word(b);
    }
    // splitmix64's finaliser, so that nearby states give unrelated digests.
    std::uint64_t value() const {
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_ = 0xcbf29ce484222325ULL;
};

}  // namespace rvx::net
