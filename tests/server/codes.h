// Codes for the server's tests: the golden recordings as codes, recordings changed by a line,
// and codes packed by hand (another packing, a bomb, keys far away).
#pragma once
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/share_code.h"

namespace servertest {

inline std::string Recording(const std::string& name) {
  std::ifstream in(std::string(GR_SOURCE_DIR) + "/tests/fixtures/recordings/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("no recording " + name);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string CodeOf(const std::string& recording) {
  std::string code, error;
  if (!EncodeShareCode(recording, &code, &error)) throw std::runtime_error(error);
  return code;
}

inline std::string GoldenCode(const std::string& name) { return CodeOf(Recording(name)); }

inline std::string Base64Url(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t n = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    const size_t chars = bytes.size() - i >= 3 ? 4 : bytes.size() - i + 1;
    for (size_t c = 0; c < chars; ++c) out += kDigits[(n >> (18 - 6 * c)) & 63];
  }
  return out;
}

inline std::vector<uint8_t> Base64UrlBytes(const std::string& text) {
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    bits = (bits << 6) | static_cast<uint32_t>(digits.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<uint8_t>(bits >> count));
    }
    bits &= (1u << count) - 1;
  }
  return bytes;
}

// A version 1 code of `bytes` packed by zlib at `level`.
inline std::string PackedCode(const std::vector<uint8_t>& bytes, int level = 9) {
  uLongf size = compressBound(bytes.size());
  std::vector<uint8_t> packed(size);
  if (compress2(packed.data(), &size, bytes.data(), bytes.size(), level) != Z_OK)
    throw std::runtime_error("zlib failed");
  packed.resize(size);
  return "1" + Base64Url(packed);
}

// The same recording packed again another way: what a code unpacks to, packed at `level`.
inline std::string Repacked(const std::string& code, int level) {
  const std::vector<uint8_t> packed = Base64UrlBytes(code.substr(1));
  std::vector<uint8_t> bytes(1 << 20);
  uLongf size = bytes.size();
  if (uncompress(bytes.data(), &size, packed.data(), packed.size()) != Z_OK)
    throw std::runtime_error("unzip");
  bytes.resize(size);
  return PackedCode(bytes, level);
}

inline void PutVarint(std::vector<uint8_t>* out, uint64_t v) {
  while (v >= 0x80) {
    out->push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out->push_back(static_cast<uint8_t>(v));
}

// A code of keys by hand: noon, no record, each key (its retrace, its place in the code's table
// of keys: 1 Esc, 2 Enter, 3 Space).
inline std::string HandMadeCode(const std::vector<std::pair<uint64_t, int>>& keys) {
  std::vector<uint8_t> bytes;
  PutVarint(&bytes, 4320000);
  PutVarint(&bytes, 0);
  PutVarint(&bytes, keys.size());
  uint64_t last = 0;
  for (const auto& [retrace, index] : keys) {
    PutVarint(&bytes, (retrace - last) * 128 + static_cast<uint64_t>(index));
    last = retrace;
  }
  return PackedCode(bytes);
}

// `recording` with its line `from` (the whole line) replaced by `to`.
inline std::string Edited(const std::string& recording, const std::string& from, const std::string& to) {
  const size_t at = recording.find(from + "\n");
  if (at == std::string::npos) throw std::runtime_error("no line " + from);
  std::string edited = recording;
  edited.replace(at, from.size(), to);
  return edited;
}

}  // namespace servertest
