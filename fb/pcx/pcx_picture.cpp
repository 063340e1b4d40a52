// PCX pictures: the header check, the size a picture needs as an ImageBlock, and the
// run-length decode of its pixels into one.
#include <algorithm>
#include <cstring>

#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "platform/dos_files.h"
#include "platform/dos_memory.h"

namespace {

constexpr size_t kPictureNameChars = 256;
constexpr uint8_t kHeaderStart[4] = {0x0A, 0x05, 0x01, 0x08};  // maker, version 5, RLE, 8 bits
constexpr int64_t kLimitsOffset = 8;
constexpr int64_t kDataOffset = 128;
constexpr uint16_t kInputBytes = 65535;

// Opens the picture and reads its header. On success the file stays open and PictureXMax /
// PictureYMax hold the header's limits; on failure the file is closed again.
bool OpenPicture(const std::string& name) {
  if (!FbOpenNamedFile(name, kPictureNameChars)) return false;
  // Byte by byte, so that a file that is not a picture is given up at its first wrong byte.
  for (uint8_t expected : kHeaderStart) {
    uint8_t byte = 0;
    if (!FbReadFileByte(&byte) || byte != expected) {
      FbCloseFile();
      return false;
    }
  }
  // A file that ends inside the limits would leave the previous picture's limits in place and
  // size this file by them; it is taken as failing the header check instead.
  uint8_t limits[4];
  if (dosfile::Seek(gFb.FileHandle, kLimitsOffset, dosfile::Whence::Start) != kLimitsOffset ||
      dosfile::Read(gFb.FileHandle, limits, sizeof limits) != sizeof limits) {
    FbCloseFile();
    return false;
  }
  gFb.PictureXMax = static_cast<uint16_t>(limits[0] | limits[1] << 8);
  gFb.PictureYMax = static_cast<uint16_t>(limits[2] | limits[3] << 8);
  return true;
}

// Writes `count` copies of `value` at window[offset...], continuing at 0 past 65,535.
void FillWrapped(uint8_t* window, uint16_t offset, uint8_t value, uint32_t count) {
  while (count > 0) {
    const uint32_t room = 0x10000u - offset;
    const uint32_t n = std::min(count, room);
    std::memset(window + offset, value, n);
    offset = static_cast<uint16_t>(offset + n);
    count -= n;
  }
}

// The run-length decode of one picture, fed the encoded data part by part: a run whose count
// byte ends one part takes its value from the next. Rows are not tracked: runs may cross them.
// A run that would pass `count` is cut there. Only bytes the file really holds are decoded, so
// when the data ends first the pixels not reached keep what the destination held.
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

}  // namespace

uint16_t FbPcxSize(const std::string& name) {
  // No picture to size (not open, not a picture): 0, which asks FbAllocBlock for the
  // smallest block, and FbLoadPcx then writes nothing into it.
  if (!FbReady() || !OpenPicture(name)) return 0;
  FbCloseFile();
  const uint16_t width = static_cast<uint16_t>(gFb.PictureXMax + 1);
  const uint16_t height = static_cast<uint16_t>(gFb.PictureYMax + 1);
  return static_cast<uint16_t>(uint32_t{width} * height + 4);
}

void FbLoadPcx(const std::string& name, Segment segment, uint16_t offset) {
  if (!FbReady() || !OpenPicture(name)) return;
  const uint16_t width = static_cast<uint16_t>(gFb.PictureXMax + 1);
  const uint16_t height = static_cast<uint16_t>(gFb.PictureYMax + 1);
  dosmem::PokeWord(segment, offset, width);
  dosmem::PokeWord(segment, static_cast<uint16_t>(offset + 2), height);
  // 16 bits on purpose: a picture of more than 65,535 pixels cannot be held, and its count wraps.
  const uint16_t count = static_cast<uint16_t>(uint32_t{width} * height);

  const bool atData =
      dosfile::Seek(gFb.FileHandle, kDataOffset, dosfile::Whence::Start) == kDataOffset;
  const Segment input = FbAllocBlock(kInputBytes);
  if (input == 0) {
    FbCloseFile();
    return;
  }
  RunDecoder decoder(dosmem::Window(segment), static_cast<uint16_t>(offset + 4), count);
  // A picture whose data fits the block is read with the one read; one whose data is longer
  // (a detailed picture of 320 x 200 can take 80,000 bytes) is read on into the same block,
  // part after part, while the file has more and pixels are still missing.
  if (atData) {
    while (!decoder.done()) {
      const uint32_t got = dosfile::ReadToMemory(gFb.FileHandle, input, 0, kInputBytes);
      decoder.Feed(dosmem::Window(input), got);
      if (got < kInputBytes) break;
    }
  }
  FbCloseFile();
  FbFreeBlock(input);
}
