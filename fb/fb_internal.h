// What the library's own files share and programs do not see: the inert test, the back
// buffer's window, and the one open file the library works on at a time.
#pragma once
#include <cstdint>
#include <string>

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

// For tests: when set, every flip compares all of display memory's frame with the back buffer's
// afterwards and counts the flips after which they differ, which a write the changes missed
// would make.
struct FlipCheck {
  bool on = false;
  int differing = 0;
};
FlipCheck& FbFlipCheck();

// Copies at most `maxChars` characters of `name` into NameBuffer (then a zero byte) and opens
// that file for reading. FileHandle is the handle, or 0 when it could not be opened.
bool FbOpenNamedFile(const std::string& name, size_t maxChars);
void FbCloseFile();
// The next byte of the open file through the one-byte buffer; false at end of file.
bool FbReadFileByte(uint8_t* byte);
