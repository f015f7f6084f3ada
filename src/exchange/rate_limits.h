// How often one address or one key may call: a bucket of tokens each,
// refilled at a steady rate, so that bursts pass and floods do not. Kept in
// the server's memory only: behind a load balancer each server limits what
// reaches it.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace exchange {

struct RateLimit {
    double perSecond = 0;  // 0: no limit
    double burst = 0;
};

class RateLimiter {
public:
    explicit RateLimiter(RateLimit limit) : limit_(limit) {}
    // Takes a token of `who`'s bucket; false when there is none left.
    bool allow(const std::string& who,
               std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point filledAt;
    };
    RateLimit limit_;
    std::mutex lock_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace exchange
