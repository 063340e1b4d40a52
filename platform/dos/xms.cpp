// The extended-memory store: a flat array of KB units handed out as first-fit runs to handles.
#include "platform/dos/xms.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/dos/dos_memory.h"

namespace xms {
namespace {

constexpr uint32_t kKB = 1024;

struct Block {
  bool used = false;
  uint32_t startKB = 0;
  uint32_t sizeKB = 0;
};

struct Store {
  uint32_t totalKB = kDefaultKB;
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kDefaultKB * kKB);
  std::array<Block, kMaxHandles + 1> blocks{};  // index = handle; 0 is never used
};

Store& State() {
  static Store store;
  return store;
}

Block* Find(uint16_t handle) {
  if (handle == 0 || handle > kMaxHandles) return nullptr;
  Block& b = State().blocks[handle];
  return b.used ? &b : nullptr;
}

// The free runs between blocks, in address order, as (startKB, sizeKB). `ignore` is a handle
// whose block counts as free (for a resize that may move into its own space).
std::vector<std::pair<uint32_t, uint32_t>> FreeRuns(uint16_t ignore = 0) {
  Store& s = State();
  std::vector<std::pair<uint32_t, uint32_t>> taken;
  for (uint16_t h = 1; h <= kMaxHandles; ++h) {
    const Block& b = s.blocks[h];
    if (b.used && h != ignore && b.sizeKB > 0) taken.emplace_back(b.startKB, b.sizeKB);
  }
  std::sort(taken.begin(), taken.end());
  std::vector<std::pair<uint32_t, uint32_t>> runs;
  uint32_t at = 0;
  for (const auto& [start, size] : taken) {
    if (start > at) runs.emplace_back(at, start - at);
    at = std::max(at, start + size);
  }
  if (s.totalKB > at) runs.emplace_back(at, s.totalKB - at);
  return runs;
}

bool FirstFit(uint32_t kb, uint16_t ignore, uint32_t* startKB) {
  if (kb == 0) {
    *startKB = 0;
    return true;
  }
  for (const auto& [start, size] : FreeRuns(ignore)) {
    if (size >= kb) {
      *startKB = start;
      return true;
    }
  }
  return false;
}

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// One side of a move: either bytes of a block or a linear range of conventional memory.
struct Span {
  uint8_t* block = nullptr;  // null for conventional memory
  uint32_t linear = 0;
};

bool Resolve(uint16_t handle, uint32_t offset, uint32_t length, Span* span) {
  if (handle == 0) {
    // Offset word, then segment word: the address is linear, not wrapped in a 64 KB window,
    // as a driver copying conventional memory sees it.
    const uint64_t linear = (offset >> 16) * 16ull + (offset & 0xFFFF);
    if (linear + length > dosmem::kAddressSpaceBytes) return false;
    span->linear = static_cast<uint32_t>(linear);
    return true;
  }
  const Block* b = Find(handle);
  if (b == nullptr || static_cast<uint64_t>(offset) + length > static_cast<uint64_t>(b->sizeKB) * kKB)
    return false;
  span->block = State().bytes.data() + static_cast<size_t>(b->startKB) * kKB + offset;
  return true;
}

// Conventional memory is read and written in pieces that start at a normalised segment
// (offset below 16), so no piece wraps inside its window. Segment numbers end at FFFFh: the
// bytes above 1 MB are reached through that segment, with offsets from 10h up.
struct Piece {
  uint16_t segment, offset;
  uint32_t count;
};

Piece PieceAt(uint32_t linear, uint32_t count) {
  const uint32_t segment = std::min<uint32_t>(linear >> 4, 0xFFFF);
  const uint32_t offset = linear - segment * 16;
  return {static_cast<uint16_t>(segment), static_cast<uint16_t>(offset), std::min(count, 0x10000 - offset)};
}

void ReadConventional(uint32_t linear, uint8_t* dst, uint32_t count) {
  while (count > 0) {
    const Piece p = PieceAt(linear, count);
    dosmem::Read(p.segment, p.offset, dst, p.count);
    linear += p.count;
    dst += p.count;
    count -= p.count;
  }
}

void WriteConventional(uint32_t linear, const uint8_t* src, uint32_t count) {
  while (count > 0) {
    const Piece p = PieceAt(linear, count);
    dosmem::Write(p.segment, p.offset, src, p.count);
    linear += p.count;
    src += p.count;
    count -= p.count;
  }
}

}  // namespace

void Reset(uint32_t kb) {
  Store& s = State();
  s.totalKB = std::min(kb, kMaxKB);
  s.bytes.assign(static_cast<size_t>(s.totalKB) * kKB, 0);
  s.blocks = {};
}

bool Installed() { return State().totalKB > 0; }

uint16_t Allocate(uint16_t kb) {
  if (!Installed()) return 0;
  Store& s = State();
  uint16_t handle = 1;
  while (handle <= kMaxHandles && s.blocks[handle].used) ++handle;
  uint32_t start = 0;
  if (handle > kMaxHandles || !FirstFit(kb, 0, &start)) return 0;
  s.blocks[handle] = Block{true, start, kb};
  return handle;
}

bool Free(uint16_t handle) {
  Block* b = Find(handle);
  if (b == nullptr) return false;
  *b = Block{};
  return true;
}

bool Resize(uint16_t handle, uint16_t kb) {
  Block* b = Find(handle);
  if (b == nullptr) return false;
  if (kb <= b->sizeKB) {
    b->sizeKB = kb;
    return true;
  }
  uint32_t start = 0;
  if (!FirstFit(kb, handle, &start)) return false;
  // The new run may overlap the block's old place, so the contents move as memmove.
  uint8_t* base = State().bytes.data();
  std::memmove(base + static_cast<size_t>(start) * kKB, base + static_cast<size_t>(b->startKB) * kKB,
               static_cast<size_t>(b->sizeKB) * kKB);
  b->startKB = start;
  b->sizeKB = kb;
  return true;
}

uint16_t FreeKB() {
  if (!Installed()) return 0;
  uint32_t total = 0;
  for (const auto& run : FreeRuns()) total += run.second;
  return static_cast<uint16_t>(std::min(total, kMaxKB));
}

uint16_t LargestFreeKB() {
  if (!Installed()) return 0;
  uint32_t largest = 0;
  for (const auto& run : FreeRuns()) largest = std::max(largest, run.second);
  return static_cast<uint16_t>(std::min(largest, kMaxKB));
}

bool Move(const uint8_t* record) {
  if (!Installed()) return false;
  const uint32_t length = Le32(record);
  if (length & 1) return false;
  Span src, dst;
  if (!Resolve(Le16(record + 4), Le32(record + 6), length, &src)) return false;
  if (!Resolve(Le16(record + 10), Le32(record + 12), length, &dst)) return false;
  if (length == 0) return true;
  if (src.block != nullptr && dst.block != nullptr) {
    std::memmove(dst.block, src.block, length);
    return true;
  }
  // Staged so that a conventional span may overlap the other side.
  std::vector<uint8_t> staging(length);
  if (src.block != nullptr) {
    std::memcpy(staging.data(), src.block, length);
  } else {
    ReadConventional(src.linear, staging.data(), length);
  }
  if (dst.block != nullptr) {
    std::memcpy(dst.block, staging.data(), length);
  } else {
    WriteConventional(dst.linear, staging.data(), length);
  }
  return true;
}

uint32_t BlockCount() {
  uint32_t n = 0;
  for (const Block& b : State().blocks) n += b.used ? 1 : 0;
  return n;
}

}  // namespace xms
