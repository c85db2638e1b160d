/*
 * Refills a bucket only when its key asks again, from the time passed since it last asked, so no
 * timer is needed.
 */
#include "rate_limit.h"

#include <algorithm>

namespace rvx::server {

bool RateLimit::allow(std::uint64_t key, double now) {
    auto it = buckets_.find(key);
    if (it == buckets_.end()) {
        if (buckets_.size() >= mostKeys_) makeRoom(now);
        it = buckets_.emplace(key, Bucket{burst_, now}).first;
    }
    Bucket& b = it->second;
    // At 20 a second and a burst of 60, an empty bucket holds 2 tokens after 0.1 s.
    b.tokens = std::min(burst_, b.tokens + (now - b.at) * rate_);
    b.at = now;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

void RateLimit::makeRoom(double now) {
    std::erase_if(buckets_, [&](const auto& entry) { return entry.second.tokens + (now - entry.second.at) * rate_ >= burst_; });
    if (buckets_.size() >= mostKeys_) buckets_.clear();
}

}  // namespace rvx::server
