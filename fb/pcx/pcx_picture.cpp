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

// Decodes the run-length stream in input[0, inputBytes) into `count` pixels at window[offset...].
// Rows are not tracked: runs may cross them. A run that would pass `count` is cut there. When
// the stream ends first, decoding stops and the pixels not reached keep their bytes: only
// bytes the file really holds are decoded, never what the input block held before.
void DecodeRuns(const uint8_t* input, uint32_t inputBytes, uint8_t* window, uint16_t offset,
                uint16_t count) {
  uint32_t in = 0;
  uint32_t left = count;
  while (left > 0 && in < inputBytes) {
    const uint8_t b = input[in++];
    if (b >= 0xC0) {
      if (in == inputBytes) break;  // a run byte whose value byte the file never holds
      const uint8_t value = input[in++];
      const uint32_t n = std::min<uint32_t>(b & 0x3F, left);
      FillWrapped(window, offset, value, n);
      offset = static_cast<uint16_t>(offset + n);
      left -= n;
    } else {
      window[offset] = b;
      offset = static_cast<uint16_t>(offset + 1);
      --left;
    }
  }
}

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
  const uint32_t inputBytes =
      atData ? dosfile::ReadToMemory(gFb.FileHandle, input, 0, kInputBytes) : 0;
  FbCloseFile();
  DecodeRuns(dosmem::Window(input), inputBytes, dosmem::Window(segment),
             static_cast<uint16_t>(offset + 4), count);
  FbFreeBlock(input);
}
