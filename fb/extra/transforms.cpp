// Whole-frame transforms of the back buffer, and mirroring an image block in place.
#include <algorithm>
#include <cstring>

#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "platform/dos/dos_memory.h"

namespace {

constexpr int kRow = kFbWidth;
constexpr int kRows = kFbHeight;
constexpr int kFrame = kFbFrameBytes;
// The last 320 bytes of the block hold the row that scrolls off the top, so that scrolling
// down again can bring it back.
constexpr int kParkingRow = 0x10000 - kRow;

}  // namespace

void FbFlipVertical() {
  if (!FbReady()) return;
  uint8_t* frame = FbBackBuffer();
  for (int r = 0; r < kRows / 2; ++r)
    std::swap_ranges(frame + r * kRow, frame + (r + 1) * kRow, frame + (kRows - 1 - r) * kRow);
  FbChangedAll();
}

void FbScrollUp() {
  if (!FbReady()) return;
  uint8_t* frame = FbBackBuffer();
  std::memcpy(frame + kParkingRow, frame, kRow);
  std::memmove(frame, frame + kRow, kFrame - kRow);
  FbChangedAll();
}

void FbScrollDown() {
  if (!FbReady()) return;
  uint8_t* frame = FbBackBuffer();
  std::memmove(frame + kRow, frame, kFrame - kRow);
  std::memcpy(frame, frame + kParkingRow, kRow);
  FbChangedAll();
}

void FbSubtractIndex(int16_t n) {
  if (!FbReady()) return;
  const auto m = static_cast<uint8_t>(n);
  uint8_t* frame = FbBackBuffer();
  for (int i = 0; i < kFrame; ++i) frame[i] = frame[i] < m ? 0 : static_cast<uint8_t>(frame[i] - m);
  FbChangedAll();
}

void FbAddIndex(int16_t n) {
  if (!FbReady()) return;
  const auto m = static_cast<uint8_t>(n);
  uint8_t* frame = FbBackBuffer();
  for (int i = 0; i < kFrame; ++i) frame[i] = static_cast<uint8_t>(std::min(255, frame[i] + m));
  FbChangedAll();
}

void FbMirrorImage(Segment segment, uint16_t offset) {
  if (!FbReady()) return;
  const uint16_t width = dosmem::PeekWord(segment, offset);
  const uint16_t height = dosmem::PeekWord(segment, static_cast<uint16_t>(offset + 2));
  // A header claiming more pixels than fit after it in the window holds no image; mirroring
  // it would sweep the window millions of times, so such a block is left as it is.
  if (uint32_t{width} * height > 65532u) return;
  uint8_t* window = dosmem::Window(segment);
  // Rows follow one another with no gap; every address wraps inside the segment's window.
  auto row = static_cast<uint16_t>(offset + 4);
  for (uint32_t r = 0; r < height; ++r, row = static_cast<uint16_t>(row + width)) {
    for (uint32_t k = 0; k < width / 2u; ++k) {
      std::swap(window[static_cast<uint16_t>(row + k)], window[static_cast<uint16_t>(row + width - 1 - k)]);
    }
    // The block may be the back buffer itself, or share bytes with it or with display memory.
    dosmem::NoteWrite(segment, row, width);
  }
}
