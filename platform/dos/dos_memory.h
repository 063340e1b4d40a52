// Emulated real-mode memory: a 1 MB address space (plus the 64 KB segment FFFFh reaches) and the
// DOS paragraph allocator that hands out blocks of it. Every access is segment:offset with a
// 16-bit offset, so nothing built on it can reach host memory outside the address space.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/dos/frame_changes.h"

namespace dosmem {

using Segment = uint16_t;

// FFFF:FFFF is the highest byte real mode can name.
constexpr uint32_t kAddressSpaceBytes = 0xFFFFu * 16u + 0x10000u;
constexpr Segment kDisplaySegment = 0xA000;
// Interrupt table, BIOS data and the program's own image sit below this; the host heap starts here.
constexpr Segment kHeapSegment = 0x0800;
constexpr uint32_t kDefaultConventionalKB = 640;

// Resets memory to zero and the allocator to a fresh machine with `conventionalKB` of
// conventional memory (at most 640). The host heap initially owns everything above
// kHeapSegment, as DOS gives a starting program all free memory.
void Reset(uint32_t conventionalKB = kDefaultConventionalKB);
uint32_t ConventionalKB();

// Byte and word access; the offset wraps inside the segment's 64 KB window.
uint8_t Peek(Segment seg, uint16_t off);
void Poke(Segment seg, uint16_t off, uint8_t value);
uint16_t PeekWord(Segment seg, uint16_t off);  // little-endian; the high byte wraps too
void PokeWord(Segment seg, uint16_t off, uint16_t value);
// Block copies between host buffers and a window, wrapping byte by byte at 65,536.
void Read(Segment seg, uint16_t off, void* dst, uint32_t count);
void Write(Segment seg, uint16_t off, const void* src, uint32_t count);
void Fill(Segment seg, uint16_t off, uint8_t value, uint32_t count);
// Copy within the address space, each side wrapping in its own window; overlap-safe as memmove.
void Move(Segment dstSeg, uint16_t dstOff, Segment srcSeg, uint16_t srcOff, uint32_t count);
// Direct view of the 65,536 bytes of a window when it lies wholly inside the address space
// (every segment does, as the space includes the FFFFh tail). Use for speed only; the window
// wraps at 65,536 and callers must wrap their offsets themselves.
uint8_t* Window(Segment seg);

// The frame whose changes are kept for the frame flip: the 64,000 bytes at the start of the
// window of `seg` (the library's back buffer), or none for 0. Every write through the functions
// above, and every one noted with NoteWrite, is kept in WatchedChanges() by its frame offset
// when it lands in that frame, and also when it lands in the display frame at A000h (whose
// bytes then no longer match the watched frame's). Watching a frame, or none, starts with
// every byte changed, as does Reset.
void WatchFrame(Segment seg);
// The record itself lives here so that the library's drawing reaches it without a call.
extern platform::FrameChanges gWatchedChanges;
inline platform::FrameChanges& WatchedChanges() { return gWatchedChanges; }
// A write of `count` bytes at seg:off (wrapping in the window) made straight into Window(seg).
void NoteWrite(Segment seg, uint16_t off, uint32_t count);

// DOS memory services. Allocate returns 0 when no free run of `paragraphs` exists.
Segment Allocate(uint16_t paragraphs);
// Like DOS function 48h with FFFFh paragraphs: the largest run that could be allocated now.
uint16_t LargestFree();
// False when `seg` does not start a block (DOS would report an error).
bool Free(Segment seg);
uint32_t BlockCount();  // live blocks, for tests and leak checks

// The host heap: one resizable block at kHeapSegment. Size in bytes, kept a whole number of
// paragraphs. Resize grows only into free memory directly above it and never below the
// bytes the host uses; it returns the new size.
uint32_t HeapSize();
uint32_t HeapUsed();
void SetHeapUsed(uint32_t bytes);
uint32_t ResizeHeap(int64_t deltaBytes);

}  // namespace dosmem
