// The cookie a client must echo before the server keeps anything for it: a keyed hash of its
// endpoint and the minute, so a datagram with a forged source address gets nowhere. Keyed with
// SipHash-2-4 and a key drawn at start.
#pragma once

#include <array>
#include <cstdint>

#include "rendezvous/endpoint.h"

namespace rvx::server {

std::uint64_t sipHash24(const std::array<std::uint64_t, 2>& key, const std::uint8_t* data, std::size_t size);

class CookieJar {
public:
    CookieJar();  // a random key
    explicit CookieJar(const std::array<std::uint64_t, 2>& key) : key_(key) {}
    std::uint64_t cookieFor(const rendezvous::Endpoint& from, double now) const;
    // This minute's cookie or the last minute's.
    bool valid(const rendezvous::Endpoint& from, std::uint64_t cookie, double now) const;

private:
    std::uint64_t cookieAt(const rendezvous::Endpoint& from, std::uint64_t minute) const;
    std::array<std::uint64_t, 2> key_;
};

}  // namespace rvx::server
