// Shared set-up for the PCX tests: a fresh headless machine with the library open, a temp
// folder that is the working directory, and builders for hand-made PCX files.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "fb/fb.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"
#include "tests/support/headless_library_test.h"
#include "tests/support/pcx_writer.h"
#include "tests/support/temp_folder.h"

namespace pcxtest {

using Bytes = std::vector<uint8_t>;

// Hand-made files through the tests' one PCX writer.
using Header = testsupport::PcxHeader;
using testsupport::PcxFile;
inline Header Sized(uint16_t width, uint16_t height) { return testsupport::PcxSized(width, height); }

// Encoded data for `count` pixels of `value`, as full runs of 63 and one shorter run.
inline Bytes Runs(uint32_t count, uint8_t value) {
  Bytes b;
  for (; count > 0; count -= std::min<uint32_t>(count, 63)) {
    b.push_back(static_cast<uint8_t>(0xC0 | std::min<uint32_t>(count, 63)));
    b.push_back(value);
  }
  return b;
}

inline uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline std::string FixturePath(const std::string& name) {
  return std::string(GR_SOURCE_DIR) + "/tests/fixtures/pcx/" + name;
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The window of a block as a vector, for whole-window comparisons.
inline Bytes WindowBytes(Segment seg) {
  Bytes b(0x10000);
  dosmem::Read(seg, 0, b.data(), 0x10000);
  return b;
}

// "" when equal, else where and how two windows first differ.
inline std::string FirstDifference(const Bytes& got, const Bytes& expected) {
  if (got.size() != expected.size()) return "sizes differ";
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != expected[i])
      return "offset " + std::to_string(i) + ": " + std::to_string(got[i]) + " instead of " +
             std::to_string(expected[i]);
  return "";
}

class PcxTest : public testsupport::HeadlessLibraryTest {
 protected:
  // A full 65,536-byte window whose every byte is `fill`, so that any byte a load writes shows.
  Segment FilledWindow(uint8_t fill = 0x5A) {
    const Segment seg = FbAllocBlock(0xFFFF);
    EXPECT_NE(seg, 0);
    dosmem::Fill(seg, 0, fill, 0x10000);
    return seg;
  }

  testsupport::TempFolder folder_{"pcx_test_"};
  testsupport::WorkingDirectory inFolder_{folder_.path()};
};

}  // namespace pcxtest
