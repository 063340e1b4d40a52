// What the library's own files share and programs do not see: the inert test, and the back
// buffer's window and the changes made to it.
#pragma once
#include <cstdint>

#include "fb/fb_state.h"
#include "platform/dos/dos_memory.h"

inline bool FbReady() { return gFb.Initialised != 0; }
// The 65,536 bytes of the back buffer's block; only valid while FbReady().
inline uint8_t* FbBackBuffer() { return dosmem::Window(gFb.BufferSegment); }

// What the library's own writes into the back buffer changed since the last flip, kept with the
// writes through the memory functions (platform/dos/dos_memory.h): the flip copies only these parts.
// Marking more than was written costs only copying; marking less would leave stale pixels.
inline platform::FrameChanges& FbChanges() { return dosmem::WatchedChanges(); }
inline void FbChangedAll() { FbChanges().MarkAll(); }
// Bytes [offset, offset + count) of the back buffer's window, wrapping at its end.
inline void FbChangedWrapped(uint16_t offset, uint32_t count) {
  if (count >= 0x10000u) {
    FbChangedAll();
    return;
  }
  const uint32_t first = count < 0x10000u - offset ? count : 0x10000u - offset;
  FbChanges().MarkBytes(offset, first);
  if (count > first) FbChanges().MarkBytes(0, count - first);
}
// `height` rows of `width` bytes, the first at `offset`, each 320 bytes after the one before,
// wrapping in the window as the unclipped copies do.
inline void FbChangedRows(uint16_t offset, uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return;
  if (offset + (height - 1u) * 320u + width <= 0x10000u) {
    FbChanges().MarkBlock(offset, width, height);
    return;
  }
  // More than 205 rows go round the whole window: taken as changing the whole frame.
  if (width >= 0x10000u || height > 205) {
    FbChangedAll();
    return;
  }
  for (uint32_t r = 0; r < height; ++r, offset = static_cast<uint16_t>(offset + 320))
    FbChangedWrapped(offset, width);
}
