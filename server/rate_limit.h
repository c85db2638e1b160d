// Token buckets by key (a source address, an endpoint): a key may send `rate` datagrams a second
// on average and `burst` at once. The table is bounded: when it is full, keys whose buckets have
// filled up again are forgotten, and failing that the table starts afresh, which lets a flood
// from many addresses cost memory no more than a flood from one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace rvx::server {

class RateLimit {
public:
    RateLimit(double rate, double burst, std::size_t mostKeys) : rate_(rate), burst_(burst), mostKeys_(mostKeys) {}
    // Whether one more datagram from `key` is allowed now.
    bool allow(std::uint64_t key, double now);
    std::size_t keys() const { return buckets_.size(); }

private:
    struct Bucket {
        double tokens = 0;
        double at = 0;
    };
    void makeRoom(double now);

    double rate_, burst_;
    std::size_t mostKeys_;
    std::unordered_map<std::uint64_t, Bucket> buckets_;
};

}  // namespace rvx::server
