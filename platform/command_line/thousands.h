// Counts in the programs' messages as people read them, in groups of three digits: 64000 as
// "64,000". One way for every program, so that the game, fbtool and the benchmarks' tables
// write a number alike.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

inline std::string Thousands(uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace platform
