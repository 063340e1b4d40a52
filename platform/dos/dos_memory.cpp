// The emulated real-mode address space and the DOS paragraph allocator over its conventional part.
#include "platform/dos/dos_memory.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace dosmem {

platform::FrameChanges gWatchedChanges;

namespace {

constexpr uint32_t kWindowBytes = 0x10000;
constexpr uint32_t kParagraph = 16;
constexpr uint32_t kMaxConventionalKB = 640;
// The heap's first bytes are the host program's own data, in use from the start and never given
// back. 32 KB is what a small compiled program of this kind keeps for its data and stack.
constexpr uint32_t kInitialHeapUsed = 32 * 1024;
// Below this the heap could not even hold those bytes.
constexpr uint32_t kMinConventionalKB = (kHeapSegment * kParagraph + kInitialHeapUsed) / 1024;

alignas(64) uint8_t gMemory[kAddressSpaceBytes];

struct Allocator {
  uint32_t conventionalKB = kDefaultConventionalKB;
  uint32_t top = 0;                     // first paragraph past conventional memory
  uint32_t heapParagraphs = 0;          // the heap block at kHeapSegment
  uint32_t heapUsed = 0;                // bytes
  std::map<uint32_t, uint32_t> blocks;  // start paragraph -> paragraphs, not counting the heap
};

Allocator& State() {
  static Allocator allocator = [] {
    Allocator a;
    a.top = a.conventionalKB * 64;
    a.heapParagraphs = a.top - kHeapSegment;
    a.heapUsed = kInitialHeapUsed;
    return a;
  }();
  return allocator;
}

uint32_t ToParagraphs(uint64_t bytes) { return static_cast<uint32_t>((bytes + kParagraph - 1) / kParagraph); }

uint8_t* At(Segment seg, uint16_t off) { return gMemory + seg * kParagraph + off; }

constexpr uint32_t kDisplayLinear = uint32_t{kDisplaySegment} * kParagraph;
constexpr uint32_t kFrameBytes = platform::FrameChanges::kFrameBytes;

struct Watch {
  bool on = false;
  uint32_t linear = 0;  // of the watched frame's first byte
  platform::FrameChanges& changes = gWatchedChanges;
};

Watch& TheWatch() {
  static Watch watch;
  return watch;
}

// Bytes [linear, linear + count) of the address space were written.
inline void NoteLinear(uint32_t linear, uint32_t count) {
  Watch& w = TheWatch();
  if (!w.on || count == 0) return;
  for (const uint32_t frame : {w.linear, kDisplayLinear}) {
    if (linear < frame + kFrameBytes && linear + count > frame) {
      const uint32_t from = std::max(linear, frame);
      w.changes.MarkBytes(from - frame, std::min(linear + count, frame + kFrameBytes) - from);
    }
  }
}

// A write of `count` bytes (at most a window) at seg:off, wrapping at the window's end.
inline void NoteWindow(Segment seg, uint16_t off, uint32_t count) {
  const uint32_t base = uint32_t{seg} * kParagraph;
  const uint32_t first = std::min<uint32_t>(count, kWindowBytes - off);
  NoteLinear(base + off, first);
  if (count > first) NoteLinear(base, count - first);
}

// Bytes from `off` to the end of the window.
uint32_t ToWindowEnd(uint16_t off) { return kWindowBytes - off; }

// Writing more than a window's worth into it wraps over itself, so only the last 65,536
// bytes are left standing: skip the ones that would be overwritten.
void KeepLastWindow(uint16_t* off, uint32_t* count, uint32_t* skipped) {
  *skipped = 0;
  if (*count > kWindowBytes) {
    *skipped = *count - kWindowBytes;
    *off = static_cast<uint16_t>(*off + *skipped);
    *count = kWindowBytes;
  }
}

// First paragraph above the heap that is not free: the lowest block, or the top.
uint32_t HeapCeiling(const Allocator& a) { return a.blocks.empty() ? a.top : a.blocks.begin()->first; }

}  // namespace

void Reset(uint32_t conventionalKB) {
  std::memset(gMemory, 0, sizeof gMemory);
  TheWatch().changes.MarkAll();
  Allocator& a = State();
  a.conventionalKB = std::clamp(conventionalKB, kMinConventionalKB, kMaxConventionalKB);
  a.top = a.conventionalKB * 64;
  a.heapParagraphs = a.top - kHeapSegment;
  a.heapUsed = kInitialHeapUsed;
  a.blocks.clear();
}

uint32_t ConventionalKB() { return State().conventionalKB; }

uint8_t Peek(Segment seg, uint16_t off) { return *At(seg, off); }

void Poke(Segment seg, uint16_t off, uint8_t value) {
  *At(seg, off) = value;
  NoteLinear(uint32_t{seg} * kParagraph + off, 1);
}

uint16_t PeekWord(Segment seg, uint16_t off) {
  return static_cast<uint16_t>(Peek(seg, off) | (Peek(seg, static_cast<uint16_t>(off + 1)) << 8));
}

void PokeWord(Segment seg, uint16_t off, uint16_t value) {
  Poke(seg, off, static_cast<uint8_t>(value));
  Poke(seg, static_cast<uint16_t>(off + 1), static_cast<uint8_t>(value >> 8));
}

void Read(Segment seg, uint16_t off, void* dst, uint32_t count) {
  auto* out = static_cast<uint8_t*>(dst);
  while (count > 0) {
    const uint32_t piece = std::min(count, ToWindowEnd(off));
    std::memcpy(out, At(seg, off), piece);
    out += piece;
    count -= piece;
    off = static_cast<uint16_t>(off + piece);
  }
}

void Write(Segment seg, uint16_t off, const void* src, uint32_t count) {
  uint32_t skipped;
  KeepLastWindow(&off, &count, &skipped);
  NoteWindow(seg, off, count);
  const auto* in = static_cast<const uint8_t*>(src) + skipped;
  const uint32_t first = std::min(count, ToWindowEnd(off));
  std::memcpy(At(seg, off), in, first);
  std::memcpy(At(seg, 0), in + first, count - first);
}

void Fill(Segment seg, uint16_t off, uint8_t value, uint32_t count) {
  count = std::min(count, kWindowBytes);
  NoteWindow(seg, off, count);
  const uint32_t first = std::min(count, ToWindowEnd(off));
  std::memset(At(seg, off), value, first);
  std::memset(At(seg, 0), value, count - first);
}

void Move(Segment dstSeg, uint16_t dstOff, Segment srcSeg, uint16_t srcOff, uint32_t count) {
  uint32_t skipped;
  KeepLastWindow(&dstOff, &count, &skipped);
  srcOff = static_cast<uint16_t>(srcOff + skipped);
  if (count <= ToWindowEnd(dstOff) && count <= ToWindowEnd(srcOff)) {
    NoteWindow(dstSeg, dstOff, count);
    std::memmove(At(dstSeg, dstOff), At(srcSeg, srcOff), count);
    return;
  }
  // A side wraps: take the source whole first, so overlapping ranges copy as memmove would.
  static uint8_t staging[kWindowBytes];
  Read(srcSeg, srcOff, staging, count);
  Write(dstSeg, dstOff, staging, count);
}

uint8_t* Window(Segment seg) { return gMemory + seg * kParagraph; }

void WatchFrame(Segment seg) {
  Watch& w = TheWatch();
  w.on = seg != 0;
  w.linear = uint32_t{seg} * kParagraph;
  w.changes.MarkAll();
}

void NoteWrite(Segment seg, uint16_t off, uint32_t count) {
  NoteWindow(seg, off, std::min(count, kWindowBytes));
}

Segment Allocate(uint16_t paragraphs) {
  // A zero-size block would share its segment with whatever follows it; refuse it.
  if (paragraphs == 0) return 0;
  Allocator& a = State();
  uint32_t start = kHeapSegment + a.heapParagraphs;
  for (const auto& [blockStart, blockSize] : a.blocks) {
    if (blockStart - start >= paragraphs) break;
    start = blockStart + blockSize;
  }
  if (start + paragraphs > a.top) return 0;
  a.blocks.emplace(start, paragraphs);
  return static_cast<Segment>(start);
}

uint16_t LargestFree() {
  const Allocator& a = State();
  uint32_t largest = 0;
  uint32_t start = kHeapSegment + a.heapParagraphs;
  for (const auto& [blockStart, blockSize] : a.blocks) {
    largest = std::max(largest, blockStart - start);
    start = blockStart + blockSize;
  }
  largest = std::max(largest, a.top - start);
  return static_cast<uint16_t>(largest);
}

bool Free(Segment seg) { return State().blocks.erase(seg) == 1; }

uint32_t BlockCount() { return static_cast<uint32_t>(State().blocks.size()); }

uint32_t HeapSize() { return State().heapParagraphs * kParagraph; }

uint32_t HeapUsed() { return State().heapUsed; }

void SetHeapUsed(uint32_t bytes) {
  // The host cannot use more of its heap than the heap has.
  State().heapUsed = std::min(bytes, HeapSize());
}

uint32_t ResizeHeap(int64_t deltaBytes) {
  Allocator& a = State();
  const int64_t wanted = std::max<int64_t>(static_cast<int64_t>(HeapSize()) + deltaBytes, a.heapUsed);
  const uint32_t most = HeapCeiling(a) - kHeapSegment;
  const int64_t cappedBytes = std::min<int64_t>(wanted, static_cast<int64_t>(most) * kParagraph);
  a.heapParagraphs = ToParagraphs(static_cast<uint64_t>(cappedBytes));
  return HeapSize();
}

}  // namespace dosmem
