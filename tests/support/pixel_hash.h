// A 64-bit FNV-1a hash of a run of bytes, and the switch that makes reference-hash tests print
// their table instead of checking it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace testsupport {

inline uint64_t Fnv1a(const uint8_t* bytes, size_t count, uint64_t hash = 0xcbf29ce484222325ull) {
  for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
  return hash;
}

// Folds one hash into another, for cases that hash a sequence of results.
inline uint64_t FoldHash(uint64_t into, uint64_t hash) {
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(hash >> (8 * i));
  return Fnv1a(bytes, 8, into);
}

// Set GR_PRINT_HASHES=1 to print each case's hash as a line of the expected table.
inline bool PrintingHashes() {
  const char* v = std::getenv("GR_PRINT_HASHES");
  return v != nullptr && v[0] == '1';
}

}  // namespace testsupport
