// The emulated extended memory behind the XMS driver functions: numbered, resizable blocks in
// a store of its own, and moves between those blocks and the emulated conventional memory.
#pragma once
#include <cstdint>

namespace xms {

constexpr uint16_t kVersion = 0x0300;
// Far address the installation check hands out as the driver's entry point. Nothing is ever
// called through it; it only has to be non-zero and stable.
constexpr uint32_t kEntryPoint = 0xFE00'0010u;
constexpr uint32_t kDefaultKB = 16 * 1024;
// Sizes travel in 16-bit KB counts, so a larger store could not be reported.
constexpr uint32_t kMaxKB = 0xFFFF;
constexpr uint16_t kMaxHandles = 128;

// A fresh store of `kb` KB (clamped to kMaxKB) with no blocks. 0 means no driver is installed.
// Until the first Reset the store has kDefaultKB.
void Reset(uint32_t kb);
bool Installed();

// Driver function 09h: a handle (1..kMaxHandles), or 0 when no free run or handle is left.
// A block of 0 KB is allowed and holds nothing.
uint16_t Allocate(uint16_t kb);
// Function 0Ah: false for a handle that names no block.
bool Free(uint16_t handle);
// Function 0Fh: grows in place when the KB after the block are free, otherwise moves the block
// (contents kept) to the first run that fits. False, block unchanged, when none does.
bool Resize(uint16_t handle, uint16_t kb);
// Function 08h.
uint16_t FreeKB();
uint16_t LargestFreeKB();

// Function 0Bh with the 16-byte move record: length (4), source handle (2), source offset (4),
// destination handle (2), destination offset (4), little-endian. Handle 0 means conventional
// memory, its offset then a far address (offset word, then segment word) taken linearly.
// Refused (false, nothing copied) for an odd length, an unknown handle, or a span that passes
// the end of its block or of the emulated address space. Overlapping spans copy as memmove.
bool Move(const uint8_t* record);

uint32_t BlockCount();  // live handles, for tests and leak checks

}  // namespace xms
