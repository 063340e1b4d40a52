// 8 x 8 bitmap fonts: loading one from a file, drawing strings with it, and the Nordic letters
// of code page 437 moved to their Latin-1 codes.
#include <algorithm>
#include "fb/core/named_file.h"
#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"

namespace {

constexpr uint32_t kFontBytes = 224 * 8;
constexpr uint8_t kFirstGlyph = 32;

}  // namespace

void FbLoadFont(const std::string& name, Segment segment, uint16_t offset) {
  if (!FbReady()) return;
  gFb.FontLoaded = 0;
  if (!FbOpenNamedFile(name, 256)) return;
  // One read; a short file fills only its first bytes, and the status says it was not whole.
  gFb.FontLoaded = dosfile::ReadToMemory(gFb.FileHandle, segment, offset, kFontBytes) == kFontBytes;
  FbCloseFile();
}

void FbDrawText(int16_t x, int16_t y, int16_t colour, const std::string& text, Segment fontSegment,
                uint16_t fontOffset) {
  if (!FbReady()) return;
  uint8_t* frame = FbBackBuffer();
  const auto ink = static_cast<uint8_t>(colour);
  // Every offset is 16-bit: a cell past the right edge goes on at the left of the rows below,
  // and past the block's end at its start, never outside the back buffer.
  const auto origin = static_cast<uint16_t>(y * 320 + x);
  FbChangedRows(origin, 8 * static_cast<uint32_t>(std::min<size_t>(text.size(), 0x2000)), 8);
  for (size_t k = 0; k < text.size(); ++k) {
    const auto c = static_cast<uint8_t>(text[k]);
    // Codes below 32 have no glyph in a 224-glyph font: their cell stays as it was, and the
    // next character still moves on by one cell.
    if (c < kFirstGlyph) continue;
    const auto cell = static_cast<uint16_t>(origin + 8 * k);
    const auto glyph = static_cast<uint16_t>(fontOffset + (c - kFirstGlyph) * 8);
    for (int r = 0; r < 8; ++r) {
      const uint8_t bits = dosmem::Peek(fontSegment, static_cast<uint16_t>(glyph + r));
      if (bits == 0) continue;
      const auto row = static_cast<uint16_t>(cell + 320 * r);
      for (int j = 0; j < 8; ++j) {
        if (bits & (0x80 >> j)) frame[static_cast<uint16_t>(row + j)] = ink;
      }
    }
  }
}

std::string& FbToLatin1(std::string& text) {
  if (!FbReady()) return text;
  for (char& ch : text) {
    switch (static_cast<uint8_t>(ch)) {
      case 0x84: ch = static_cast<char>(0xE4); break;  // ä
      case 0x94: ch = static_cast<char>(0xF6); break;  // ö
      case 0x86: ch = static_cast<char>(0xE5); break;  // å
      case 0x8E: ch = static_cast<char>(0xC4); break;  // Ä
      case 0x99: ch = static_cast<char>(0xD6); break;  // Ö
      case 0x8F: ch = static_cast<char>(0xC5); break;  // Å
      default: break;
    }
  }
  return text;
}
