// libFuzzer target: arbitrary bytes as a PCX file through the size query, the picture loader
// (into a sprite block and into the back buffer at FFFCh) and the palette loader.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fb/fb.h"
#include "platform/dos_files.h"
#include "platform/dos_memory.h"
#include "tests/support/headless_library.h"

namespace {

// The palette loader takes at most 12 characters, so the input goes to /tmp/f + the process
// number in hex (at most 6 digits on Linux). The working folder is left alone: libFuzzer
// reads its corpus folders by the names it was given.
char gName[16];
void RemoveInput() { std::remove(gName); }

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_pcx: %s\n", what);
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::snprintf(gName, sizeof gName, "/tmp/f%x", static_cast<unsigned>(getpid()));
  Check(std::string(gName).size() <= 12, "input name longer than 12 characters");
  std::atexit(RemoveInput);
  Check(testsupport::StartHeadlessProgram(), "no headless machine");
  Check(testsupport::OpenLibrary() != 0, "no back buffer");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(gName, "wb");
  Check(file != nullptr, "cannot write the input file");
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  const uint32_t blocks = dosmem::BlockCount();
  const Segment sprite = FbAllocBlock(FbPcxSize(gName));
  if (sprite != 0) {
    FbLoadPcx(gName, sprite, 0);
    FbFreeBlock(sprite);
  }
  FbLoadPcx(gName, FbBufferSegment(), 0xFFFC);
  const Segment palette = FbAllocBlock(768);
  if (palette != 0) {
    FbLoadPcxPalette(gName, palette, 0);
    FbFreeBlock(palette);
  }
  // The examination tools explain files with follows the loader's own rules.
  const PcxExamination e = FbExaminePcx(gName);
  Check(e.opened, "the examination could not open the input");
  const uint16_t sized = FbPcxSize(gName);
  Check(e.headerMismatch < 0 ? sized == static_cast<uint16_t>(e.pixels + 4) : sized == 0,
        "the examination and the loader disagree on the header");
  Check(e.decodedPixels <= static_cast<uint16_t>(e.pixels), "more pixels decoded than the count");
  Check(dosfile::OpenCount() == 0, "a file was left open");
  Check(dosmem::BlockCount() == blocks, "a memory block was left allocated");
  return 0;
}
