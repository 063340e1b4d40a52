// Image blocks drawn resized (nearest pixel) and turned by an angle about a centre.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "fb/draw/draw_math.h"
#include "fb/draw/extended_round.h"
#include "fb/draw/short_runs.h"
#include "fb/draw/turn_angle.h"
#include "fb/fb.h"
#include "fb/fb_internal.h"

using fbdraw::FrameOffset;
using fbdraw::ImageView;
using fbdraw::WrapAdd16;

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

// Scratch space for a call's tables: on the stack for the sizes sprites have, on the heap for
// the rare larger ones.
template <typename T, size_t kLocal>
class Scratch {
 public:
  explicit Scratch(size_t n) : data_(n <= kLocal ? local_ : (heap_.resize(n), heap_.data())) {}
  T* data() { return data_; }
  T& operator[](size_t i) { return data_[i]; }

 private:
  T local_[kLocal];
  std::vector<T> heap_;
  T* data_;
};

// Whether the host bytes [p, p + n) and [q, q + m) share a byte. Both lie in the one emulated
// address space, so an image block can be the back buffer itself or overlap it.
bool Overlap(const uint8_t* p, size_t n, const uint8_t* q, size_t m) {
  const auto a = reinterpret_cast<uintptr_t>(p);
  const auto b = reinterpret_cast<uintptr_t>(q);
  return a < b + m && b < a + n;
}

// Whether any pixel byte of the image, [Pixels, Pixels + count) wrapping in its window, lies in
// the back-buffer block.
bool PixelsInFrame(const ImageView& image, uint32_t count, const uint8_t* frame) {
  const uint32_t first = image.Pixels();
  const uint32_t run = std::min<uint32_t>(count, 0x10000u - first);
  if (Overlap(image.window + first, run, frame, 0x10000)) return true;
  return run < count && Overlap(image.window, count - run, frame, 0x10000);
}

constexpr int kShuffleBytes = 16;

#if defined(__x86_64__)
bool HaveShuffle() {
  static const bool have = __builtin_cpu_supports("ssse3") != 0;
  return have;
}

// Each 16 target bytes of block b are the bytes of from + bases[b] in the order order[16b ..];
// keyed, a byte equal to `skip` leaves the target's byte as it was.
__attribute__((target("ssse3"))) void ShuffleRow(uint8_t* to, const uint8_t* from, const int16_t* bases,
                                                 const uint8_t* order, int blocks, bool keyed, uint8_t skip) {
  const __m128i key = _mm_set1_epi8(static_cast<char>(skip));
  for (int b = 0; b < blocks; ++b) {
    const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + bases[b]));
    const __m128i picks = _mm_loadu_si128(reinterpret_cast<const __m128i*>(order + b * kShuffleBytes));
    __m128i pixels = _mm_shuffle_epi8(source, picks);
    auto* target = reinterpret_cast<__m128i*>(to + b * kShuffleBytes);
    if (keyed) {
      const __m128i keep = _mm_cmpeq_epi8(pixels, key);
      pixels = _mm_or_si128(_mm_and_si128(keep, _mm_loadu_si128(target)), _mm_andnot_si128(keep, pixels));
    }
    _mm_storeu_si128(target, pixels);
  }
}
#else
// Elsewhere the rows are gathered a byte at a time.
bool HaveShuffle() { return false; }
void ShuffleRow(uint8_t*, const uint8_t*, const int16_t*, const uint8_t*, int, bool, uint8_t) {}
#endif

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
  // The steps are the quotients of the header values taken as signed 16-bit numbers, and the
  // positions x + k * step are running sums of them in the extended format, not products, so
  // the rounding decides ties by x's parity. The positions are the same on every row, and
  // every row's source row is the same across a row: both are worked out once.
  Scratch<int16_t, 512> cols(static_cast<size_t>(width));
  Scratch<int16_t, 512> rows(static_cast<size_t>(height));
  fbdraw::NearestRunningSums(x, static_cast<int16_t>(sw), width, width, cols.data());
  fbdraw::NearestRunningSums(y, static_cast<int16_t>(sh), height, height, rows.data());
  int32_t minCol = INT32_MAX, maxCol = INT32_MIN;
  for (int16_t k = 0; k < width; ++k) {
    cols[k] = static_cast<int16_t>(cols[k] - x);
    minCol = std::min<int32_t>(minCol, cols[k]);
    maxCol = std::max<int32_t>(maxCol, cols[k]);
  }
  for (int16_t r = 0; r < height; ++r) rows[r] = static_cast<int16_t>(rows[r] - y);

  uint8_t* frame = FbBackBuffer();
  const uint32_t pixels = uint32_t{sw} * sh;
  // A row can be gathered straight from its source row when its columns stay inside the row
  // (or reach the next row's first pixel) and no write can change a byte still to be read.
  const bool gather = minCol >= 0 && maxCol <= sw && !PixelsInFrame(image, pixels, frame);
  // Rows are gathered 16 pixels at a time with one byte shuffle when every 16 columns of the
  // target come from a run of at most 16 source bytes (always, when enlarging).
  const int blocks = width / kShuffleBytes;
  Scratch<int16_t, 64> blockBase(static_cast<size_t>(blocks));
  Scratch<uint8_t, 64 * kShuffleBytes> blockOrder(static_cast<size_t>(blocks) * kShuffleBytes);
  bool shuffle = gather && blocks > 0 && HaveShuffle();
  int32_t lastBase = 0;
  for (int b = 0; shuffle && b < blocks; ++b) {
    const int16_t* c = cols.data() + b * kShuffleBytes;
    const int16_t lo = *std::min_element(c, c + kShuffleBytes);
    const int16_t hi = *std::max_element(c, c + kShuffleBytes);
    if (hi - lo >= kShuffleBytes) shuffle = false;
    blockBase[static_cast<size_t>(b)] = lo;
    lastBase = std::max<int32_t>(lastBase, lo);
    for (int i = 0; i < kShuffleBytes; ++i)
      blockOrder[static_cast<size_t>(b * kShuffleBytes + i)] = static_cast<uint8_t>(c[i] - lo);
  }
  const uint8_t lastPixel = image.At(4 + pixels - 1);
  uint16_t d = FrameOffset(x, y);
  FbChangedRows(d, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  for (int16_t r = 0; r < height; ++r, d = static_cast<uint16_t>(d + fbdraw::kRowBytes)) {
    const int16_t row = rows[r];
    const bool inside = d + static_cast<uint32_t>(width) <= 0x10000u;
    if (gather && inside && row >= 0 && row <= sh) {
      const uint32_t rowStart = uint32_t{static_cast<uint16_t>(row)} * sw;
      const uint16_t base = static_cast<uint16_t>(image.Pixels() + rowStart);
      if (base + static_cast<uint32_t>(maxCol) < 0x10000u) {
        uint8_t* to = frame + d;
        // The same source row as the row above, drawn opaque and not over itself: a copy.
        const uint16_t above = static_cast<uint16_t>(d - fbdraw::kRowBytes);
        if (!keyed && r > 0 && rows[r - 1] == row && width <= fbdraw::kRowBytes &&
            above + static_cast<uint32_t>(width) <= 0x10000u) {
          fbdraw::CopyShort(to, frame + above, static_cast<size_t>(width));
          continue;
        }
        const uint8_t* from = image.window + base;
        if (rowStart + static_cast<uint32_t>(maxCol) >= pixels) {
          // The row, or the next row's first pixel, is past the last pixel: that one is taken.
          for (int16_t k = 0; k < width; ++k) {
            const uint8_t pixel =
                rowStart + static_cast<uint32_t>(cols[k]) >= pixels ? lastPixel : from[cols[k]];
            if (!keyed || pixel != skip) to[k] = pixel;
          }
          continue;
        }
        int16_t k = 0;
        // The 16 bytes each shuffle reads must lie inside the source's window.
        if (shuffle && base + lastBase + kShuffleBytes <= 0x10000) {
          ShuffleRow(to, from, blockBase.data(), blockOrder.data(), blocks, keyed, skip);
          k = static_cast<int16_t>(blocks * kShuffleBytes);
        }
        if (keyed) {
          for (; k < width; ++k) {
            const uint8_t pixel = from[cols[k]];
            if (pixel != skip) to[k] = pixel;
          }
        } else {
          for (; k < width; ++k) to[k] = from[cols[k]];
        }
        continue;
      }
    }
    // Anything else one pixel at a time, in order, exactly as the rule reads and writes.
    uint16_t at = d;
    for (int16_t k = 0; k < width; ++k, at = static_cast<uint16_t>(at + 1)) {
      const uint8_t pixel = ScaledSource(image, sw, sh, row, cols[k]);
      if (!keyed || pixel != skip) frame[at] = pixel;
    }
  }
}

// A float as m x 2^e with m a whole number below 2^24, for the exact sums.
struct Split {
  int64_t m;
  int e;
  explicit Split(float f) {
    int exponent = 0;
    const float fraction = std::frexp(f, &exponent);
    m = static_cast<int64_t>(std::ldexp(fraction, 24));
    e = exponent - 24;
  }
};

// Whole multiples of 2^-37. A float of at least 2^-14 in size (or 0) is one, so is its
// product with a 16-bit integer, and so is every sum the turned images are placed by: below
// 2^16 in size, they are exact in 64-bit integers of these units, as they are in the extended
// format.
constexpr int kUnitBits = 37;

// f in units of 2^-37, when it is a whole number of them.
bool ToUnits(const Split& f, int64_t* units) {
  if (f.m == 0) {
    *units = 0;
    return true;
  }
  if (f.e < -kUnitBits) return false;
  *units = f.m * (int64_t{1} << (f.e + kUnitBits));
  return true;
}

// nearest(v x 2^-37) with ties to even, into 16 bits as Nearest16 gives it.
inline int16_t NearestOfUnits(int64_t v) {
  constexpr int64_t kBelowHalf = (int64_t{1} << (kUnitBits - 1)) - 1;
  const int64_t n = (v + kBelowHalf + ((v >> kUnitBits) & 1)) >> kUnitBits;
  if (n < INT16_MIN || n > INT16_MAX) return INT16_MIN;
  return static_cast<int16_t>(n);
}

// nearest(v), ties to even, for |v| below 2^31: added to 1.5 x 2^52, v is rounded to a whole
// number by the addition itself (in the default rounding, to nearest with ties to even), and
// that number is the low 32 bits of the sum's significand. Exact only where a double sum is
// rounded to a double, not kept wider, so machines that keep wider sums take the general path.
#if FLT_EVAL_METHOD == 0
constexpr bool kDoubleSumsRound = true;
#else
constexpr bool kDoubleSumsRound = false;
#endif
inline int32_t NearestOfDouble(double v) {
  const double shifted = v + 6755399441055744.0;  // 1.5 x 2^52
  uint64_t bits;
  std::memcpy(&bits, &shifted, sizeof bits);
  return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

// Draws the turned image with no test per pixel when its four corners, and so every pixel
// between them (each position is an affine sum rounded, monotone along rows and columns),
// land on the frame and its pixels do not wrap in their window. The sums are placed in
// doubles, exactly: every product t s and u c is a whole multiple of the smaller of the two
// floats' last places, 2^-L, and when no sum reaches 2^53 of those (the largest are at the
// corners) every one is a double, as it is an extended value, and both round alike. False,
// having drawn nothing, otherwise.
template <bool keyed>
bool DrawWithinFrame(int16_t cx, int16_t cy, uint16_t w, uint16_t h, uint16_t hw, uint16_t hh,
                     const Split& sine, const Split& cosine, uint8_t skip, const ImageView& image,
                     uint8_t* frame) {
  __extension__ typedef __int128 Int128;
  if (!kDoubleSumsRound || image.Pixels() + uint32_t{w} * h > 0x10000u) return false;
  // Sines and cosines are at most 1 in size: a nonzero one's last place is 2^-23 or finer.
  int lowest = 0;
  for (const Split* f : {&sine, &cosine})
    if (f->m != 0) lowest = std::min(lowest, f->e);
  const int unitBits = -lowest;
  if (unitBits > 80) return false;  // keeps the corners' products inside 128 bits
  const Int128 su = sine.m == 0 ? 0 : Int128{sine.m} * (Int128{1} << (sine.e + unitBits));
  const Int128 cu = cosine.m == 0 ? 0 : Int128{cosine.m} * (Int128{1} << (cosine.e + unitBits));
  const Int128 limit = Int128{1} << 53;
  auto nearest = [unitBits](Int128 v) {
    const Int128 belowHalf = (Int128{1} << (unitBits - 1)) - 1;
    return static_cast<int64_t>((v + belowHalf + ((v >> unitBits) & 1)) >> unitBits);
  };
  const int64_t u0 = static_cast<int16_t>(w - hw);
  const int64_t u1 = u0 - (w - 1);
  const int64_t t0 = -int64_t{hh};
  const int64_t t1 = t0 + (h - 1);
  int64_t left = fbdraw::kMaxX, right = 0, top = fbdraw::kMaxY, bottom = 0;
  for (const int64_t t : {t0, t1}) {
    for (const int64_t u : {u0, u1}) {
      const Int128 ex = t * su - u * cu;
      const Int128 ey = u * su + t * cu;
      if (ex <= -limit || ex >= limit || ey <= -limit || ey >= limit) return false;
      const int64_t x = cx + nearest(ex);
      const int64_t y = cy + nearest(ey);
      if (x < 0 || x > fbdraw::kMaxX || y < 0 || y > fbdraw::kMaxY) return false;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  FbChanges().MarkBlock(static_cast<uint32_t>(top * fbdraw::kRowBytes + left),
                        static_cast<uint32_t>(right - left + 1), static_cast<uint32_t>(bottom - top + 1));
  // Rounded first, then moved to the centre: adding the centre before rounding would decide
  // ties by a different parity.
  const ptrdiff_t centre = ptrdiff_t{cy} * fbdraw::kRowBytes + cx;
  const uint8_t* from = image.window + image.Pixels();
  const double unit = std::ldexp(1.0, -unitBits);
  const double stepX = static_cast<double>(cu) * unit;
  const double stepY = static_cast<double>(su) * unit;
  auto put = [&](double ex, double ey) {
    const uint8_t pixel = *from++;
    if (keyed && pixel == skip) return;
    frame[centre + NearestOfDouble(ey) * fbdraw::kRowBytes + NearestOfDouble(ex)] = pixel;
  };
  for (int64_t t = t0; t <= t1; ++t) {
    // Products of a float and a 16-bit integer and their sum, all exact.
    double ex = static_cast<double>(t) * stepY - static_cast<double>(u0) * stepX;
    double ey = static_cast<double>(u0) * stepY + static_cast<double>(t) * stepX;
    // Two pixels a step, each from sums of its own, so that one pixel's sums do not wait for
    // the other's; every sum is still exact.
    uint32_t j = 0;
    for (; j + 1 < w; j += 2, ex += 2 * stepX, ey -= 2 * stepY) {
      put(ex, ey);
      put(ex + stepX, ey - stepY);
    }
    if (j < w) put(ex, ey);
  }
  return true;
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
  const fbdraw::CosineSine turn = fbdraw::RoundedCosineSine(angle);
  const float c = turn.cosine;
  const float s = turn.sine;
  uint8_t* frame = FbBackBuffer();
  uint16_t from = image.Pixels();
  auto put = [&](int16_t px, int16_t py) {
    const uint8_t pixel = image.window[from];
    from = static_cast<uint16_t>(from + 1);
    if (keyed && pixel == skip) return;
    if (static_cast<uint16_t>(px) <= static_cast<uint16_t>(fbdraw::kMaxX) &&
        static_cast<uint16_t>(py) <= static_cast<uint16_t>(fbdraw::kMaxY)) {
      frame[FrameOffset(px, py)] = pixel;
      FbChanges().MarkRow(
          py, platform::FrameChanges::Pieces(static_cast<uint32_t>(px), static_cast<uint32_t>(px)));
    }
  };
  // Pixels are visited in source order, each read just before it is drawn: the image may lie
  // in the back buffer, and a later pixel overwrites an earlier one at the same place.
  // Columns are counted from the right, u = w - j - hw, which keeps the image unmirrored on a
  // frame whose y grows downward; t = i - hh. Neither leaves 16 bits.
  // X = cx + nearest(t s - u c) and Y = cy + nearest(u s + t c), the additions in 16 bits.
  if (!std::isfinite(c) || !std::isfinite(s)) {
    // Every position is not a number, which rounds to -32768: all pixels land on one place.
    for (uint32_t k = 0; k < uint32_t{w} * h; ++k) put(WrapAdd16(cx, INT16_MIN), WrapAdd16(cy, INT16_MIN));
    return;
  }
  const Split sine(s), cosine(c);
  // Keyed or not is decided once, not per pixel.
  if (keyed ? DrawWithinFrame<true>(cx, cy, w, h, hw, hh, sine, cosine, skip, image, frame)
            : DrawWithinFrame<false>(cx, cy, w, h, hw, hh, sine, cosine, skip, image, frame))
    return;
  int64_t su, cu;
  if (ToUnits(sine, &su) && ToUnits(cosine, &cu)) {
    // Exact integers: one step along a row adds c to t s - u c and takes s from u s + t c.
    const int64_t u0 = static_cast<int16_t>(w - hw);
    for (uint32_t i = 0; i < h; ++i) {
      const int64_t t = static_cast<int16_t>(i - hh);
      int64_t ex = t * su - u0 * cu;
      int64_t ey = u0 * su + t * cu;
      for (uint32_t j = 0; j < w; ++j, ex += cu, ey -= su)
        put(WrapAdd16(cx, NearestOfUnits(ex)), WrapAdd16(cy, NearestOfUnits(ey)));
    }
    return;
  }
  // A sine or cosine below 2^-14 (near a multiple of a quarter turn): its products reach
  // below the units, and each sum is rounded exactly as the extended format rounds it.
  const Split minusSine(-s);
  for (uint32_t i = 0; i < h; ++i) {
    const auto t = static_cast<int16_t>(i - hh);
    for (uint32_t j = 0; j < w; ++j) {
      const auto u = static_cast<int16_t>(w - j - hw);
      put(WrapAdd16(cx, fbdraw::NearestOfExtendedSum(t * sine.m, sine.e, -(u * cosine.m), cosine.e)),
          WrapAdd16(cy,
                    fbdraw::NearestOfExtendedSum(t * cosine.m, cosine.e, -(u * minusSine.m), minusSine.e)));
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
