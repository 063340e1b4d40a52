// libFuzzer target for fonts and text: the first 4 bytes are x and y, the next byte the
// colour, the rest the font file; every code 0..255 is then drawn. Nothing outside the back
// buffer may change: the spare bytes of the font's block and the block after it are checked.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "fb/fb.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"
#include "tests/support/headless_library.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr uint16_t kFontBytes = 1792;

struct Setup {
  std::string path;
  Segment font = 0, guard = 0;
};

Setup& Once() {
  static const testsupport::TempFolder folder("fuzz_font_");
  static Setup s = [] {
    Setup s;
    s.path = folder / "in.fnt";
    if (!testsupport::StartHeadlessProgram() || testsupport::OpenLibrary() == 0) abort();
    s.font = FbAllocBlock(kFontBytes + 16);
    s.guard = FbAllocBlock(4096);
    if (s.font == 0 || s.guard == 0) abort();
    return s;
  }();
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup& s = Once();
  if (size < 5) return 0;
  const auto x = static_cast<int16_t>(data[0] | data[1] << 8);
  const auto y = static_cast<int16_t>(data[2] | data[3] << 8);
  const uint8_t colour = data[4];
  FILE* f = std::fopen(s.path.c_str(), "wb");
  if (f == nullptr) abort();
  std::fwrite(data + 5, 1, size - 5, f);
  std::fclose(f);

  dosmem::Fill(s.font, 0, 0, kFontBytes + 16);
  dosmem::Fill(s.guard, 0, 0x5A, 4096);
  FbLoadFont(s.path, s.font, 0);
  std::string text;
  for (int c = 0; c < 256; ++c) text.push_back(static_cast<char>(c));
  FbDrawText(x, y, colour, text, s.font, 0);
  std::string nordic = text;
  FbToLatin1(nordic);
  FbDrawText(static_cast<int16_t>(x + 3), static_cast<int16_t>(y - 5), colour, nordic, s.font, 8);

  for (uint16_t i = kFontBytes; i < kFontBytes + 16; ++i) {
    if (dosmem::Peek(s.font, i) != 0) abort();
  }
  for (uint16_t i = 0; i < 4096; ++i) {
    if (dosmem::Peek(s.guard, i) != 0x5A) abort();
  }
  if (dosfile::OpenCount() != 0) abort();
  return 0;
}
