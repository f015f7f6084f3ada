#include "exchange/rate_limits.h"

#include <algorithm>

namespace exchange {
namespace {

// Past this many callers remembered, the full buckets (callers quiet long
// enough to be forgotten) are dropped, so memory stays bounded.
constexpr std::size_t kMostBuckets = 100000;

}  // namespace

bool RateLimiter::allow(const std::string& who, std::chrono::steady_clock::time_point now) {
    if (limit_.perSecond <= 0) return true;
    const std::lock_guard<std::mutex> hold(lock_);
    if (buckets_.size() >= kMostBuckets) {
        std::erase_if(buckets_, [&](const auto& entry) {
            const std::chrono::duration<double> idle = now - entry.second.filledAt;
            return entry.second.tokens + idle.count() * limit_.perSecond >= limit_.burst;
        });
    }
    auto [at, added] = buckets_.try_emplace(who, Bucket{limit_.burst, now});
    Bucket& bucket = at->second;
    const std::chrono::duration<double> elapsed = now - bucket.filledAt;
    bucket.tokens = std::min(limit_.burst, bucket.tokens + elapsed.count() * limit_.perSecond);
    bucket.filledAt = now;
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
}

}  // namespace exchange
