// Opening and closing the library, the back buffer, memory blocks, the mode switch and the flip.
#include <cstring>

#include "fb/core/startup.h"
#include "fb/draw/short_runs.h"
#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "host/heap.h"
#include "platform/dos/dos_memory.h"
#include "platform/machine/platform.h"

namespace {

constexpr uint16_t kBufferParagraphs = 4096;  // a whole 65,536-byte window, not just the frame

}  // namespace

int16_t FbOpen(const int32_t& keepBytes) {
  const int32_t freeBytes = host::HostFreeMemory();
  // Leaves the host heap `keepBytes` free and hands the rest back for the library's blocks.
  host::ReserveMemory(static_cast<int32_t>(static_cast<int64_t>(keepBytes) - freeBytes));
  FbAllocBuffer();
  return static_cast<int16_t>(FbStatus());
}

void FbClose() {
  FbShutdown();
  host::ReserveMemory(999999999);
}

Segment FbAllocBuffer() {
  if (gFb.BufferSegment != 0) {
    dosmem::Free(gFb.BufferSegment);
    gFb.BufferSegment = 0;
  }
  gFb.BufferSegment = dosmem::Allocate(kBufferParagraphs);
  gFb.Initialised = gFb.BufferSegment != 0 ? 1 : 0;
  // A new buffer has nothing in common with what the display shows.
  dosmem::WatchFrame(gFb.BufferSegment);
  return gFb.BufferSegment;
}

void FbShutdown() {
  if (!FbReady()) return;
  // The vector goes back before anything is freed, so the handler is never entered afterwards.
  if (gFb.KeyboardInstalled) platform::Current().SetKeyboardVector(gFb.KbSavedVector);
  dosmem::Free(gFb.BufferSegment);
  gFb.BufferSegment = 0;
  dosmem::WatchFrame(0);
  gFb.XmsPresent = 0;
  gFb.KeyboardInstalled = 0;
  gFb.MousePresent = 0;
  gFb.FontLoaded = 0;
  gFb.Initialised = 0;
}

uint16_t FbStatus() {
  const auto bits =
      (((gFb.Initialised * 2) + gFb.MousePresent) * 2 + gFb.KeyboardInstalled) * 2 + gFb.XmsPresent;
  return static_cast<uint16_t>(bits | (gFb.FontLoaded ? kFbStatusFont : 0));
}

Segment FbBufferSegment() { return gFb.BufferSegment; }

void FbSetMode(int16_t mode) {
  if (!FbReady()) return;
  platform::Current().SetMode(static_cast<uint16_t>(mode));
}

void FbClearColor(int16_t colour) {
  if (!FbReady()) return;
  std::memset(FbBackBuffer(), colour & 0xFF, kFbFrameBytes);
  FbChangedAll();
}

void FbClear() { FbClearColor(0); }

void FbFlip() {
  if (!FbReady()) return;
  // The display frame lives at A000h as on the real adapter; the machine shows what lands there.
  // Display memory already holds the frame as it was at the last flip, except where the back
  // buffer or display memory was written since: only those pieces are copied, and afterwards
  // display memory holds the whole frame as a copy of all of it would leave it.
  uint8_t* display = dosmem::Window(dosmem::kDisplaySegment);
  const uint8_t* back = FbBackBuffer();
  platform::FrameChanges& changes = FbChanges();
  constexpr uint32_t kRow = platform::FrameChanges::kRowBytes;
  constexpr uint32_t kPiece = platform::FrameChanges::kPieceBytes;
  // The machine hears of the changes first; the rows are emptied as they are copied.
  platform::Current().WriteFrame(changes);
  if (changes.whole) std::memcpy(display, back, platform::kFrameBytes);
  for (int y = changes.whole ? platform::FrameChanges::kRows : changes.first; y <= changes.last; ++y) {
    uint32_t pieces = changes.rows[y];
    changes.rows[y] = 0;
    if (pieces == platform::FrameChanges::kWholeRow) {
      // Whole rows one after another are one copy.
      int end = y + 1;
      while (end <= changes.last && changes.rows[end] == platform::FrameChanges::kWholeRow)
        changes.rows[end++] = 0;
      const uint32_t at = static_cast<uint32_t>(y) * kRow;
      std::memcpy(display + at, back + at, static_cast<size_t>(end - y) * kRow);
      y = end - 1;
      continue;
    }
    // Runs of pieces, a few dozen bytes mostly: fixed-width moves, which start at once where
    // a block copy's start-up would cost more than the run.
    while (pieces != 0) {
      const int from = __builtin_ctz(pieces);
      const int run = __builtin_ctz(~(pieces >> from));
      pieces &= ~(((uint32_t{1} << run) - 1) << from);
      uint32_t at = static_cast<uint32_t>(y) * kRow + static_cast<uint32_t>(from) * kPiece;
      uint32_t left = static_cast<uint32_t>(run) * kPiece;
      for (; left > 32; left -= 32, at += 32) fbdraw::CopyShort(display + at, back + at, 32);
      fbdraw::CopyShort(display + at, back + at, left);
    }
  }
  changes.Clear();
  if (FbFlipCheck().on && std::memcmp(display, back, platform::kFrameBytes) != 0) ++FbFlipCheck().differing;
}

FlipCheck& FbFlipCheck() {
  static FlipCheck check;
  return check;
}

Segment FbAllocBlock(uint16_t bytes) {
  if (!FbReady()) return 0;
  // One paragraph more than needed for exact multiples of 16; 65,535 gets a full window.
  const uint16_t paragraphs = static_cast<uint16_t>((bytes >> 4) + 1);
  return dosmem::Allocate(paragraphs);
}

void FbFreeBlock(Segment segment) {
  if (!FbReady()) return;
  dosmem::Free(segment);
}
