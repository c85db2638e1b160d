/*
 * Makes and checks cookies tied to a sender's address and port, storing nothing per sender. A
 * cookie is a keyed SipHash-2-4 of the endpoint and the minute, so checking one means computing it
 * again with the same key. Both directions go through cookieAt and must turn the time into a
 * minute the same way.
 */
#include "cookie.h"

#include <random>

namespace rvx::server {
namespace {

constexpr std::uint64_t rotate(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
    std::uint64_t v0, v1, v2, v3;
    void round() {
        v0 += v1;
        v1 = rotate(v1, 13);
        v1 ^= v0;
        v0 = rotate(v0, 32);
        v2 += v3;
        v3 = rotate(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotate(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotate(v1, 17);
        v1 ^= v2;
        v2 = rotate(v2, 32);
    }
    void absorb(std::uint64_t m) {
        v3 ^= m;
        round();
        round();
        v0 ^= m;
    }
};

// Building the word byte by byte gives the same value on any machine: 01 02 becomes 0x0201. n may
// be 0 to 8.
std::uint64_t littleWord(const std::uint8_t* p, std::size_t n) {
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < n; ++i) w |= std::uint64_t{p[i]} << (8 * i);
    return w;
}

}  // namespace

std::uint64_t sipHash24(const std::array<std::uint64_t, 2>& key, const std::uint8_t* data, std::size_t size) {
    SipState s{key[0] ^ 0x736f6d6570736575ULL, key[1] ^ 0x646f72616e646f6dULL, key[0] ^ 0x6c7967656e657261ULL,
               key[1] ^ 0x7465646279746573ULL};
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) s.absorb(littleWord(data + at, 8));
    // Absorbed even when no bytes are left over. Of cookieAt's 14 bytes the loop takes 8; the
    // other 6 fill the low 48 bits and the length, 14, the top byte.
    s.absorb(littleWord(data + at, size - at) | (std::uint64_t{size & 255} << 56));
    s.v2 ^= 0xff;
    for (int i = 0; i < 4; ++i) s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

CookieJar::CookieJar() {
    std::random_device random;
    for (std::uint64_t& k : key_) k = (std::uint64_t{random()} << 32) ^ random();
}

std::uint64_t CookieJar::cookieAt(const rendezvous::Endpoint& from, std::uint64_t minute) const {
    std::uint8_t bytes[14];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(from.address >> (8 * i));
    bytes[4] = static_cast<std::uint8_t>(from.port);
    bytes[5] = static_cast<std::uint8_t>(from.port >> 8);
    for (int i = 0; i < 8; ++i) bytes[6 + i] = static_cast<std::uint8_t>(minute >> (8 * i));
    // Never 0: a client without a cookie sends 0.
    return sipHash24(key_, bytes, sizeof bytes) | 1;
}

std::uint64_t CookieJar::cookieFor(const rendezvous::Endpoint& from, double now) const {
    return cookieAt(from, static_cast<std::uint64_t>(now / 60));
}

bool CookieJar::valid(const rendezvous::Endpoint& from, std::uint64_t cookie, double now) const {
    const auto minute = static_cast<std::uint64_t>(now / 60);
    // The previous minute counts too, so a cookie made at 119 seconds (minute 1) holds until 180.
    // At minute 0 the subtraction would wrap round.
    return cookie == cookieAt(from, minute) || (minute > 0 && cookie == cookieAt(from, minute - 1));
}

}  // namespace rvx::server
