// Image blocks drawn resized (nearest pixel) and turned by an angle about a centre.
#include <cmath>

#include "fb/draw/draw_math.h"
#include "fb/fb.h"
#include "fb/fb_internal.h"

using fbdraw::WrapAdd16;
using fbdraw::FrameOffset;
using fbdraw::ImageView;
using fbdraw::Nearest16;

namespace {

// A target larger than sixteen back buffers only writes the same bytes over and over.
constexpr int32_t kMaxScaledPixels = 16 * 65536;

// Source byte for row `row` and column `col` of an image of sw x sh pixels. The position in
// the block's layout is row x sw + col, formed in 16 bits. Enlarging can reach column sw or
// row sh; a column sw on an earlier row is, by the layout, the next row's first pixel, but
// any position past the last pixel would read bytes that belong to no image, so the last
// pixel is taken instead.
uint8_t ScaledSource(const ImageView& image, uint16_t sw, uint16_t sh, int16_t row, int16_t col) {
  const int64_t index = int64_t{row} * sw + col;
  const int64_t pixels = int64_t{sw} * sh;  // up to 65,535 squared
  if (row >= 0 && col >= 0 && index >= pixels) return image.At(static_cast<uint32_t>(4 + pixels - 1));
  return image.window[static_cast<uint16_t>(image.Pixels() + index)];
}

// With `keyed`, a source byte equal to `skip` is not stored (the destination still advances).
void Scale(int16_t x, int16_t y, int16_t width, int16_t height, Segment segment, uint16_t offset, bool keyed,
           uint8_t skip) {
  if (!FbReady()) return;
  // The steps divide by the target size and the 16-bit counters would run 65,536 times from
  // 0, so a target of 0 or below draws nothing; so does an image with no pixels to take.
  if (width <= 0 || height <= 0) return;
  // Refusing a target beyond kMaxScaledPixels keeps every call prompt.
  if (int32_t{width} * height > kMaxScaledPixels) return;
  const ImageView image{dosmem::Window(segment), offset};
  const uint16_t sw = image.Width();
  const uint16_t sh = image.Height();
  if (!image.Drawable()) return;
  // Quotients of the header values taken as signed 16-bit numbers. U and V are running sums
  // of the steps, not products, so the rounding of x + k * step decides ties by x's parity.
  const long double stepX = static_cast<long double>(static_cast<int16_t>(sw)) / width;
  const long double stepY = static_cast<long double>(static_cast<int16_t>(sh)) / height;
  uint8_t* frame = FbBackBuffer();
  uint16_t d = FrameOffset(x, y);
  long double v = y;
  for (int16_t r = 0; r < height; ++r) {
    const int16_t row = static_cast<int16_t>(Nearest16(v) - y);
    long double u = x;
    for (int16_t k = 0; k < width; ++k) {
      const int16_t col = static_cast<int16_t>(Nearest16(u) - x);
      const uint8_t pixel = ScaledSource(image, sw, sh, row, col);
      if (!keyed || pixel != skip) frame[d] = pixel;
      d = static_cast<uint16_t>(d + 1);
      u += stepX;
    }
    v += stepY;
    d = static_cast<uint16_t>(d + fbdraw::kRowBytes - width);
  }
}

void Rotate(int16_t cx, int16_t cy, float angle, Segment segment, uint16_t offset, bool keyed, uint8_t skip) {
  if (!FbReady()) return;
  const ImageView image{dosmem::Window(segment), offset};
  const uint16_t w = image.Width();
  const uint16_t h = image.Height();
  // Both 16-bit counters would run 65,536 times from 0: an image with no rows or no columns
  // draws nothing.
  if (!image.Drawable()) return;
  const uint16_t hw = w >> 1;
  const uint16_t hh = h >> 1;
  // Computed once in extended precision, then each rounded to single precision.
  const long double c = static_cast<float>(std::cos(static_cast<long double>(angle)));
  const long double s = static_cast<float>(std::sin(static_cast<long double>(angle)));
  uint16_t from = image.Pixels();
  for (uint32_t i = 0; i < h; ++i) {
    const int16_t t = static_cast<int16_t>(i - hh);
    for (uint32_t j = 0; j < w; ++j, from = static_cast<uint16_t>(from + 1)) {
      const uint8_t pixel = image.window[from];
      if (keyed && pixel == skip) continue;
      // Columns are counted from the right, w - j, which keeps the image unmirrored on a
      // frame whose y grows downward.
      const int16_t u = static_cast<int16_t>(w - j - hw);
      const int16_t px = WrapAdd16(cx, Nearest16(t * s - u * c));
      const int16_t py = WrapAdd16(cy, Nearest16(u * s + t * c));
      FbPutPixel(px, py, pixel);
    }
  }
}

}  // namespace

void FbScaleImage(int16_t x, int16_t y, int16_t width, int16_t height, Segment segment, uint16_t offset) {
  Scale(x, y, width, height, segment, offset, false, 0);
}

void FbScaleImageTransparent(int16_t x, int16_t y, int16_t width, int16_t height, Segment segment,
                             uint16_t offset, int16_t key) {
  Scale(x, y, width, height, segment, offset, true, static_cast<uint8_t>(key));
}

void FbRotateImage(int16_t cx, int16_t cy, float angle, Segment segment, uint16_t offset) {
  Rotate(cx, cy, angle, segment, offset, false, 0);
}

void FbRotateImageTransparent(int16_t cx, int16_t cy, float angle, Segment segment, uint16_t offset,
                              int16_t key) {
  Rotate(cx, cy, angle, segment, offset, true, static_cast<uint8_t>(key));
}
