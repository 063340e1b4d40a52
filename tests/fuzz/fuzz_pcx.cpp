// libFuzzer target: arbitrary bytes as a PCX file, read from memory by the library's one reader,
// then put into emulated memory as the loader puts it (into a sprite block and into the back
// buffer at FFFCh) with its palette. No input goes through a file. Besides the sanitizers it
// checks the reader's promises: never more pixels than its count, a refusal exactly when the
// picture is not whole, and nothing written past a block.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "fb/pcx/pcx_store.h"
#include "platform/dos/dos_memory.h"
#include "tests/support/headless_library.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_pcx: %s\n", what);
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Check(testsupport::StartHeadlessProgram(), "no headless machine");
  Check(testsupport::OpenLibrary() != 0, "no back buffer");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const PcxReading r = FbReadPcx(data, size);
  const auto count = static_cast<uint16_t>(r.pixelCount);
  Check(r.pixels.size() <= count, "more pixels decoded than the count");
  Check(r.loaderAccepts || r.pixels.empty(), "pixels of a refused header");
  Check((r.refusal == PcxRefusal::None) ==
            (r.loaderAccepts && size >= 128 && r.pixelCount > 0 && r.pixelCount <= 0xFFFF &&
             r.header.planes == 1 && r.header.bytesPerLine == r.width && r.pixels.size() == r.pixelCount),
        "a refusal that does not follow the header and the pixels");
  Check(r.hasPalette == (r.palette.size() == 768), "a palette of the wrong size");

  const uint32_t blocks = dosmem::BlockCount();
  if (r.loaderAccepts) {
    // A sprite's block of exactly the size FbPcxSize gives: the loader writes nothing past it.
    const auto bytes = static_cast<uint16_t>(r.pixelCount + 4);
    const Segment sprite = FbAllocBlock(bytes);
    const Segment guard = FbAllocBlock(16);
    if (sprite != 0 && guard != 0 && bytes >= 4 && r.pixelCount <= 0xFFFF - 4) {
      std::memset(dosmem::Window(guard), 0xA5, 16);
      pcx::StoreImageBlock(r, sprite, 0);
      Check(FbPeekWord(sprite, 0) == r.width && FbPeekWord(sprite, 2) == r.height, "the block's header");
      Check(
          r.pixels.empty() || std::memcmp(dosmem::Window(sprite) + 4, r.pixels.data(), r.pixels.size()) == 0,
          "the pixels");
      for (int i = 0; i < 16; ++i) Check(dosmem::Window(guard)[i] == 0xA5, "written past the block");
    }
    if (guard != 0) FbFreeBlock(guard);
    if (sprite != 0) FbFreeBlock(sprite);
    // A full-screen load: the header words in the back buffer's last four bytes (where the
    // pixels of a picture of more than 65,532 go on over them).
    pcx::StoreImageBlock(r, FbBufferSegment(), 0xFFFC);
    if (r.pixels.size() <= 65532)
      Check(FbPeekWord(FbBufferSegment(), 0xFFFC) == r.width, "the header words at the tail");
    // The pixels from the frame's first byte on.
    Check(r.pixels.empty() ||
              std::memcmp(FbBackBuffer(), r.pixels.data(), std::min<size_t>(r.pixels.size(), 65532)) == 0,
          "the pixels of a full-screen load");
  }
  const Segment palette = FbAllocBlock(768);
  if (palette != 0) {
    pcx::StorePalette(r, palette, 0);
    for (size_t i = 0; i < r.palette.size(); ++i)
      Check(dosmem::Window(palette)[i] == r.palette[i] >> 2, "the palette's six bits");
    FbFreeBlock(palette);
  }
  Check(dosmem::BlockCount() == blocks, "a memory block was left allocated");
  return 0;
}
