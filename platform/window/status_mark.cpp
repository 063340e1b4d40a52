// Drawing the window's mark with the project's 8 x 8 font.
#include "platform/window/status_mark.h"

#include <algorithm>

namespace platform::window {
namespace {

struct GlyphGrid {
  int code;
  const char* rows;  // 8 rows of 8 characters, top row first: "X" set
};

const GlyphGrid kGlyphs[] = {
#include "platform/window/font_glyphs.inc"
};

// The glyph of a character, or null for one the font does not draw (left blank).
const char* GlyphOf(unsigned char c) {
  for (const GlyphGrid& g : kGlyphs)
    if (g.code == c) return g.rows;
  return nullptr;
}

constexpr int kCell = 8;     // font pixels a letter takes, across and down
constexpr int kLineGap = 3;  // font pixels between lines
constexpr int kPad = 3;      // font pixels between the box's edge and its letters
constexpr int kInset = 4;    // font pixels between the picture's top edge and the box
constexpr uint32_t kBoxColour = 0x202020u;

}  // namespace

MarkLines MarkLinesOf(const std::string& text) {
  MarkLines lines;
  if (text.empty()) return lines;
  size_t from = 0;
  for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
    lines.push_back(text.substr(from, at - from));
  lines.push_back(text.substr(from));
  return lines;
}

MarkPlace PlaceMark(const MarkLines& lines, const Rect& picture) {
  MarkPlace place;
  if (lines.empty()) return place;
  size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  // Letters of about a 400th of the picture's width: one font pixel a screen pixel up to 640
  // across, two up to 1,120, and so on.
  place.scale = std::max(1, (picture.w + 160) / 480);
  const int count = static_cast<int>(lines.size());
  Rect& box = place.box;
  box.w = (static_cast<int>(longest) * kCell + 2 * kPad) * place.scale;
  box.h = (count * kCell + (count - 1) * kLineGap + 2 * kPad) * place.scale;
  // Never past the picture: a line too long for it is cut at its edge.
  box.w = std::min(box.w, picture.w);
  box.h = std::min(box.h, picture.h - kInset * place.scale);
  box.x = picture.x + (picture.w - box.w) / 2;
  box.y = picture.y + kInset * place.scale;
  if (box.w <= 0 || box.h <= 0) box = {};
  return place;
}

void DrawMark(const MarkLines& lines, const MarkPlace& place, uint32_t* pixels, int pitch) {
  const Rect& box = place.box;
  if (box.w <= 0 || box.h <= 0) return;
  auto row = [&](int y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitch);
  };
  for (int y = box.y; y < box.y + box.h; ++y) std::fill_n(row(y) + box.x, box.w, kBoxColour);
  const int s = place.scale;
  for (size_t n = 0; n < lines.size(); ++n) {
    const int top = box.y + (kPad + static_cast<int>(n) * (kCell + kLineGap)) * s;
    for (size_t k = 0; k < lines[n].size(); ++k) {
      const char* glyph = GlyphOf(static_cast<unsigned char>(lines[n][k]));
      if (!glyph) continue;
      const int left = box.x + (kPad + static_cast<int>(k) * kCell) * s;
      for (int gy = 0; gy < kCell; ++gy) {
        for (int gx = 0; gx < kCell; ++gx) {
          if (glyph[gy * kCell + gx] != 'X') continue;
          for (int y = top + gy * s; y < top + (gy + 1) * s; ++y) {
            if (y >= box.y + box.h) break;
            uint32_t* p = row(y);
            for (int x = left + gx * s; x < left + (gx + 1) * s && x < box.x + box.w; ++x) p[x] = 0xFFFFFFu;
          }
        }
      }
    }
  }
}

}  // namespace platform::window
