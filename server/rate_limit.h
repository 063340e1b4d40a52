// Submissions a minute per client address, kept in memory only (addresses are never stored).
#pragma once
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class RateLimit {
 public:
  // `perMinute` submissions a minute from one address, in bursts of up to as many; 0: no limit.
  explicit RateLimit(int perMinute) : perMinute_(perMinute) {}
  // True when `address` may submit now (and counts it); false when it has used its share.
  bool Allow(const std::string& address, std::chrono::steady_clock::time_point now);
  // Seconds until `address` may submit again (at least 1).
  int RetryAfterSeconds(const std::string& address, std::chrono::steady_clock::time_point now);
  // The addresses it keeps a bucket for.
  size_t Addresses();

 private:
  struct Bucket {
    double tokens = 0;
    std::chrono::steady_clock::time_point at;
  };
  double Refilled(const Bucket& bucket, std::chrono::steady_clock::time_point now) const;

  int perMinute_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  size_t pruneAt_ = 10000;
};

}  // namespace server
