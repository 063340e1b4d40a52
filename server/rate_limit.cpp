// A token bucket per address: it fills at the rate a minute and holds a minute's share.
#include "server/rate_limit.h"

#include <algorithm>
#include <cmath>

namespace server {

double RateLimit::Refilled(const Bucket& bucket, std::chrono::steady_clock::time_point now) const {
  const double seconds = std::chrono::duration<double>(now - bucket.at).count();
  return std::min<double>(perMinute_, bucket.tokens + seconds * perMinute_ / 60.0);
}

bool RateLimit::Allow(const std::string& address, std::chrono::steady_clock::time_point now) {
  if (perMinute_ <= 0) return true;
  std::lock_guard lock(mutex_);
  // Full buckets say nothing a new one would not: dropped, so that memory follows the addresses
  // of the last minute, not of every address ever seen.
  // Looked for only when the map has doubled since, so that many addresses in one minute do
  // not make each submission look through all of them.
  if (buckets_.size() > pruneAt_) {
    std::erase_if(buckets_, [&](const auto& item) { return Refilled(item.second, now) >= perMinute_; });
    pruneAt_ = std::max<size_t>(10000, 2 * buckets_.size());
  }
  auto [found, fresh] = buckets_.try_emplace(address, Bucket{static_cast<double>(perMinute_), now});
  Bucket& bucket = found->second;
  bucket.tokens = Refilled(bucket, now);
  bucket.at = now;
  if (bucket.tokens < 1) return false;
  bucket.tokens -= 1;
  return true;
}

int RateLimit::RetryAfterSeconds(const std::string& address, std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mutex_);
  const auto found = buckets_.find(address);
  if (found == buckets_.end() || perMinute_ <= 0) return 1;
  const double missing = 1 - Refilled(found->second, now);
  return std::max(1, static_cast<int>(std::ceil(missing * 60.0 / perMinute_)));
}

size_t RateLimit::Addresses() {
  std::lock_guard lock(mutex_);
  return buckets_.size();
}

}  // namespace server
