// The PCX loader's rules, shared by the loader, the palette reader and the examination that
// tools explain files with, so that what a tool says is what the loader does.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/dos/dos_files.h"

namespace pcx {

constexpr uint8_t kHeaderStart[4] = {0x0A, 0x05, 0x01, 0x08};  // maker, version 5, RLE, 8 bits
constexpr int64_t kLimitsOffset = 8;
constexpr int64_t kDataOffset = 128;
constexpr uint16_t kInputBytes = 65535;
constexpr uint8_t kPaletteMarker = 0x0C;
constexpr int64_t kPaletteBytes = 768;

constexpr size_t kPlanesAt = 65;
constexpr size_t kBytesPerLineAt = 66;
constexpr size_t kHeaderBytes = 128;

// Whether a whole 128-byte `header` describes a picture other than the one the loader makes of
// it. The loader decodes one stream of width x height bytes: that is the picture only when the
// header has one plane and lines exactly `width` bytes long. Planes are drawn as stripes side
// by side, and padded lines come out sheared.
inline bool LayoutDiffers(const uint8_t* header, uint16_t width) {
  const uint16_t bytesPerLine =
      static_cast<uint16_t>(header[kBytesPerLineAt] | header[kBytesPerLineAt + 1] << 8);
  return header[kPlanesAt] != 1 || bytesPerLine != width;
}

struct HeaderCheck {
  int mismatch = -1;      // -1: passes; 0..3: that identifying byte is wrong or missing; 4: no limits
  bool byteRead = false;  // at a mismatch of 0..3: whether the file held a byte there
  uint8_t byte = 0;
  uint16_t xmax = 0, ymax = 0;
};

// The header check on an open file: the four identifying bytes read one at a time with
// `readByte(uint8_t*)`, so that a file that is not a picture is given up at its first wrong
// byte, then Xmax and Ymax. A file that ends inside the limits fails the check: it would
// otherwise be sized by the previous picture's limits.
template <typename ReadByte>
HeaderCheck CheckHeader(uint16_t handle, ReadByte readByte) {
  HeaderCheck check;
  for (int i = 0; i < 4; ++i) {
    check.byteRead = readByte(&check.byte);
    if (!check.byteRead || check.byte != kHeaderStart[i]) {
      check.mismatch = i;
      return check;
    }
  }
  uint8_t limits[4];
  if (dosfile::Seek(handle, kLimitsOffset, dosfile::Whence::Start) != kLimitsOffset ||
      dosfile::Read(handle, limits, sizeof limits) != sizeof limits) {
    check.mismatch = 4;
    return check;
  }
  check.xmax = static_cast<uint16_t>(limits[0] | limits[1] << 8);
  check.ymax = static_cast<uint16_t>(limits[2] | limits[3] << 8);
  return check;
}

// Writes `count` copies of `value` at window[offset...], continuing at 0 past 65,535.
inline void FillWrapped(uint8_t* window, uint16_t offset, uint8_t value, uint32_t count) {
  while (count > 0) {
    const uint32_t room = 0x10000u - offset;
    const uint32_t n = std::min(count, room);
    std::memset(window + offset, value, n);
    offset = static_cast<uint16_t>(offset + n);
    count -= n;
  }
}

// The run-length decode of one picture into a 65,536-byte window, fed the encoded data part by
// part: a run whose count byte ends one part takes its value from the next. Rows are not
// tracked: runs may cross them. A run that would pass `count` is cut there. Only bytes the
// file really holds are decoded, so when the data ends first the pixels not reached keep what
// the window held.
class RunDecoder {
 public:
  RunDecoder(uint8_t* window, uint16_t offset, uint16_t count)
      : window_(window), offset_(offset), left_(count) {}

  void Feed(const uint8_t* input, uint32_t inputBytes) {
    uint32_t in = 0;
    if (pendingRun_ != 0 && left_ > 0 && in < inputBytes) {
      Run(pendingRun_, input[in++]);
      pendingRun_ = 0;
    }
    while (left_ > 0 && in < inputBytes) {
      const uint8_t b = input[in++];
      if (b >= 0xC0) {
        if (in == inputBytes) {
          pendingRun_ = b;  // its value byte is the first of the next part, if there is one
          break;
        }
        Run(b, input[in++]);
      } else {
        window_[offset_] = b;
        offset_ = static_cast<uint16_t>(offset_ + 1);
        --left_;
      }
    }
  }
  bool done() const { return left_ == 0; }
  uint32_t left() const { return left_; }

 private:
  void Run(uint8_t b, uint8_t value) {
    const uint32_t n = std::min<uint32_t>(b & 0x3F, left_);
    FillWrapped(window_, offset_, value, n);
    offset_ = static_cast<uint16_t>(offset_ + n);
    left_ -= n;
  }

  uint8_t* window_;
  uint16_t offset_;
  uint32_t left_;
  uint8_t pendingRun_ = 0;
};

// Feeds the decoder the encoded data: `readPart()` reads up to kInputBytes of the file into
// the input block and returns how many it got; `input` is that block. A picture whose data
// fits the block is read with the one read; one whose data is longer (a detailed picture of
// 320 x 200 can take 80,000 bytes) is read on into the same block, part after part, while the
// file has more and pixels are still missing.
template <typename ReadPart>
void DecodeData(RunDecoder& decoder, const uint8_t* input, ReadPart readPart) {
  while (!decoder.done()) {
    const uint32_t got = readPart();
    decoder.Feed(input, got);
    if (got < kInputBytes) break;
  }
}

// Whether the file has the palette marker 769 bytes before its end: `*at` is where that byte
// is (-1 when the file is too short to have one) and `*marker` the byte found. The header is
// not examined: any file with the marker there has a palette.
template <typename ReadByte>
bool FindPaletteMarker(uint16_t handle, ReadByte readByte, int64_t* at, uint8_t* marker) {
  const int64_t size = dosfile::Seek(handle, 0, dosfile::Whence::End);
  *at = -1;
  *marker = 0;
  if (size < kPaletteBytes + 1) return false;
  *at = size - kPaletteBytes - 1;
  return dosfile::Seek(handle, *at, dosfile::Whence::Start) >= 0 && readByte(marker) &&
         *marker == kPaletteMarker;
}

}  // namespace pcx
