// A PCX reading into emulated DOS memory: the image block and the six-bit palette.
#include "fb/pcx/pcx_store.h"

#include <algorithm>
#include <cstring>

#include "fb/pcx/pcx_rules.h"
#include "platform/dos/dos_memory.h"

namespace pcx {

void StoreImageBlock(const PcxReading& reading, Segment segment, uint16_t offset) {
  dosmem::PokeWord(segment, offset, reading.width);
  dosmem::PokeWord(segment, static_cast<uint16_t>(offset + 2), reading.height);
  // The loader decodes through a 64 KB input block of its own: without one, no pixel.
  const Segment input = FbAllocBlock(kInputBytes);
  if (input == 0) return;
  uint8_t* window = dosmem::Window(segment);
  const auto start = static_cast<uint16_t>(offset + 4);
  const size_t count = reading.pixels.size();
  const size_t first = std::min<size_t>(count, 0x10000u - start);
  if (first > 0) std::memcpy(window + start, reading.pixels.data(), first);
  if (count > first) std::memcpy(window, reading.pixels.data() + first, count - first);  // on at offset 0
  // The pixels went straight into the block's window, which may be the back buffer's: marked as
  // far as the count reaches, as a decode that wrote them all would.
  const auto wrapped = static_cast<uint16_t>(reading.pixelCount);
  dosmem::NoteWrite(segment, start, wrapped == 0 ? 0x10000u : wrapped);
  FbFreeBlock(input);
}

void StorePalette(const PcxReading& reading, Segment segment, uint16_t offset) {
  if (!reading.hasPalette) return;
  uint8_t sixBits[kPaletteBytes];
  for (size_t i = 0; i < kPaletteBytes; ++i) sixBits[i] = static_cast<uint8_t>(reading.palette[i] >> 2);
  dosmem::Write(segment, offset, sixBits, kPaletteBytes);
}

}  // namespace pcx
