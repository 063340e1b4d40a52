// Opening and closing the library, the back buffer, memory blocks, the mode switch and the flip.
#include <cstring>

#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "host/host.h"
#include "platform/dos_memory.h"
#include "platform/platform.h"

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
  return gFb.BufferSegment;
}

void FbShutdown() {
  if (!FbReady()) return;
  // The vector goes back before anything is freed, so the handler is never entered afterwards.
  if (gFb.KeyboardInstalled) platform::Current().SetKeyboardVector(gFb.KbSavedVector);
  dosmem::Free(gFb.BufferSegment);
  gFb.BufferSegment = 0;
  gFb.XmsPresent = 0;
  gFb.KeyboardInstalled = 0;
  gFb.MousePresent = 0;
  gFb.Initialised = 0;
}

uint16_t FbStatus() {
  return static_cast<uint16_t>((((gFb.Initialised * 2) + gFb.MousePresent) * 2 + gFb.KeyboardInstalled) * 2 +
                               gFb.XmsPresent);
}

Segment FbBufferSegment() { return gFb.BufferSegment; }

void FbSetMode(int16_t mode) {
  if (!FbReady()) return;
  platform::Current().SetMode(static_cast<uint16_t>(mode));
}

void FbClearColor(int16_t colour) {
  if (!FbReady()) return;
  std::memset(FbBackBuffer(), colour & 0xFF, kFbFrameBytes);
}

void FbClear() { FbClearColor(0); }

void FbFlip() {
  if (!FbReady()) return;
  // The display frame lives at A000h as on the real adapter; the machine shows what lands there.
  uint8_t* display = dosmem::Window(dosmem::kDisplaySegment);
  std::memcpy(display, FbBackBuffer(), platform::kFrameBytes);
  platform::Current().WriteFrame(display);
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
