// libFuzzer target: arbitrary bytes as a PCX file through the size query, the picture loader
// (into a sprite block and into the back buffer at FFFCh) and the palette loader. The input is
// served to the library's file layer from memory, so that no input goes through the disk.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fb/fb.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"
#include "tests/fuzz/fuzz_memory.h"
#include "tests/support/headless_library.h"

namespace {

// Short enough for the palette loader, which takes at most 12 characters.
constexpr const char* kName = "in.pcx";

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
  dosfile::ServeFromMemory(kName, data, size);

  const uint32_t blocks = dosmem::BlockCount();
  const Segment sprite = FbAllocBlock(FbPcxSize(kName));
  if (sprite != 0) {
    FbLoadPcx(kName, sprite, 0);
    FbFreeBlock(sprite);
  }
  FbLoadPcx(kName, FbBufferSegment(), 0xFFFC);
  const Segment palette = FbAllocBlock(768);
  if (palette != 0) {
    FbLoadPcxPalette(kName, palette, 0);
    FbFreeBlock(palette);
  }
  // The examination tools explain files with follows the loader's own rules.
  const PcxExamination e = FbExaminePcx(kName);
  Check(e.opened, "the examination could not open the input");
  const uint16_t sized = FbPcxSize(kName);
  Check(e.headerMismatch < 0 ? sized == static_cast<uint16_t>(e.pixels + 4) : sized == 0,
        "the examination and the loader disagree on the header");
  Check(e.decodedPixels <= static_cast<uint16_t>(e.pixels), "more pixels decoded than the count");
  Check(dosfile::OpenCount() == 0, "a file was left open");
  Check(dosmem::BlockCount() == blocks, "a memory block was left allocated");
  dosfile::ServeFromMemory("", nullptr, 0);
  return 0;
}
