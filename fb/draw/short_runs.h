// Copies and fills of the short runs that sprites, boxes and animation packets mostly are. At
// a few dozen bytes a library call or a string instruction costs more to start than the run
// takes; two overlapping moves of a fixed width write the same bytes, and none outside the run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fbdraw {

// `dst` and `src` must not overlap.
inline void CopyShort(uint8_t* dst, const uint8_t* src, size_t n) {
  if (n >= 16 && n <= 32) {
    uint8_t head[16], tail[16];
    std::memcpy(head, src, 16);
    std::memcpy(tail, src + n - 16, 16);
    std::memcpy(dst, head, 16);
    std::memcpy(dst + n - 16, tail, 16);
  } else if (n >= 8 && n < 16) {
    uint64_t head, tail;
    std::memcpy(&head, src, 8);
    std::memcpy(&tail, src + n - 8, 8);
    std::memcpy(dst, &head, 8);
    std::memcpy(dst + n - 8, &tail, 8);
  } else if (n < 8) {
    for (size_t i = 0; i < n; ++i) dst[i] = src[i];
  } else {
    std::memcpy(dst, src, n);
  }
}

inline void FillShort(uint8_t* dst, uint8_t value, size_t n) {
  if (n >= 16 && n <= 32) {
    uint8_t bytes[16];
    std::memset(bytes, value, 16);
    std::memcpy(dst, bytes, 16);
    std::memcpy(dst + n - 16, bytes, 16);
  } else if (n >= 8 && n < 16) {
    const uint64_t word = 0x0101010101010101ull * value;
    std::memcpy(dst, &word, 8);
    std::memcpy(dst + n - 8, &word, 8);
  } else if (n < 8) {
    for (size_t i = 0; i < n; ++i) dst[i] = value;
  } else {
    std::memset(dst, value, n);
  }
}

}  // namespace fbdraw
