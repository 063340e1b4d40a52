// Picture placement and window sizes, for the window and the page alike.
#include "platform/window/layout.h"

#include <algorithm>

#include "platform/machine/platform.h"

namespace platform::window {
namespace {

Rect Centred(int outW, int outH, int w, int h) { return Rect{(outW - w) / 2, (outH - h) / 2, w, h}; }

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// Bounds the stage texture on very large displays (and keeps it within every renderer's
// texture limit); beyond it the linear step enlarges a little instead of shrinking.
constexpr int kMaxStageMultiple = 8;

}  // namespace

PictureLayout LayoutPicture(int outW, int outH, bool square) {
  PictureLayout layout;
  outW = std::max(outW, 1);
  outH = std::max(outH, 1);
  if (square) {
    int m = std::min(outW / kWidth, outH / kHeight);
    if (m >= 1) {
      layout.dest = Centred(outW, outH, m * kWidth, m * kHeight);
    } else {
      // Smaller than the picture: keep its shape and let it shrink.
      int w = std::min(outW, outH * kWidth / kHeight);
      int h = std::min(outH, w * kHeight / kWidth);
      layout.dest = Centred(outW, outH, std::max(w, 1), std::max(h, 1));
    }
    return layout;
  }
  // 4:3: the widest 4:3 rectangle that fits, its pixels 1.2 times taller than wide.
  int w = std::min(outW, outH * 4 / 3);
  int h = std::min(outH, w * 3 / 4);
  w = std::max(w, 1);
  h = std::max(h, 1);
  layout.dest = Centred(outW, outH, w, h);
  // Each stage pixel stays a sharp block and the final linear step only shrinks, by less
  // than two, so edges soften by at most one output pixel.
  layout.stageW = kWidth * std::clamp(CeilDiv(w, kWidth), 1, kMaxStageMultiple);
  layout.stageH = kHeight * std::clamp(CeilDiv(h, kHeight), 1, kMaxStageMultiple);
  return layout;
}

void WindowSizeForScale(int scale, bool square, int* w, int* h) {
  *w = scale * kWidth;
  *h = scale * (square ? kHeight : 240);
}

int DefaultScale(int desktopW, int desktopH, bool square) {
  for (int scale = 4; scale > 1; --scale) {
    int w = 0, h = 0;
    WindowSizeForScale(scale, square, &w, &h);
    if (w * 10 <= desktopW * 8 && h * 10 <= desktopH * 8) return scale;
  }
  return 1;
}

int FitScale(int scale, bool square, int usableW, int usableH) {
  for (; scale > 1; --scale) {
    int w = 0, h = 0;
    WindowSizeForScale(scale, square, &w, &h);
    if (w <= usableW && h <= usableH) break;
  }
  return std::max(scale, 1);
}

}  // namespace platform::window
