// Sharp scaling of the picture by table: each axis blends only at block edges.
#include "platform/sdl/sdl_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform::sdl {
namespace {

// Two pixels at once per pair of channels: red and blue in one word, green in the other.
inline uint32_t Blend(uint32_t p, uint32_t q, uint32_t w) {
  // With nothing to mix, `p` comes back as it is, top byte included; the mixed result below is
  // always opaque.
  if (w == 0 || p == q) return p;
  // Red and blue sit 16 bits apart and a weighted sum is at most 255 * 256 = 65280, so blue never
  // carries into red and red stays within 32 bits. Mixing 255 towards 0 with w = 64 gives 255 *
  // 192 >> 8 = 191.
  uint32_t rb = ((p & 0xFF00FFu) * (256 - w) + (q & 0xFF00FFu) * w) >> 8;
  uint32_t g = ((p & 0x00FF00u) * (256 - w) + (q & 0x00FF00u) * w) >> 8;
  // The masks drop the fraction bits that the shift moved into the neighbouring channel's place.
  return 0xFF000000u | (rb & 0xFF00FFu) | (g & 0x00FF00u);
}

// A row blended with the next as Blend does it, pixel by pixel, four pixels at a time.
void BlendRow(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out, size_t n) {
  size_t x = 0;
#ifdef __SSE2__
  // Each channel widened to 16 bits: c * (256 - w) + d * w stays below 65536.
  const __m128i zero = _mm_setzero_si128();
  const __m128i keep = _mm_set1_epi16(static_cast<int16_t>(256 - w));
  const __m128i take = _mm_set1_epi16(static_cast<int16_t>(w));
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 4 <= n; x += 4) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
    __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), keep),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(q, zero), take));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), keep),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(q, zero), take));
    // The shift must be the logical one, as sums above 32767 have the top bit set. Each lane is
    // then at most 255, so the packing clamps nothing.
    __m128i mixed = _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(mixed, opaque));
  }
#endif
  // Takes the last zero to three pixels, or the whole row where SSE2 is not built in.
  for (; x < n; ++x) out[x] = Blend(a[x], b[x], w);
}

// Output pixels in runs of `Multiple`, none blended: one look-up per source pixel.
template <int Multiple, typename Pixel>
void RepeatRow(Pixel pixel, size_t row, int srcW, uint32_t* out) {
  for (int x = 0; x < srcW; ++x) {
    const uint32_t p = pixel(row + static_cast<size_t>(x));
    for (int i = 0; i < Multiple; ++i) *out++ = p;
  }
}

}  // namespace

std::vector<AxisTap> AxisTaps(int srcN, int stageN, int destN) {
  std::vector<AxisTap> taps(static_cast<size_t>(std::max(destN, 0)));
  // With no source or stage the taps stay zero, all on pixel 0 and unblended.
  if (srcN <= 0 || stageN <= 0) return taps;
  int multiple = std::max(stageN / srcN, 1);
  for (int i = 0; i < destN; ++i) {
    // The centre of output pixel i in stage pixels, as linear filtering samples it.
    double u = (i + 0.5) * stageN / destN - 0.5;
    double first = std::floor(u);
    // When the stage is enlarged, u is below 0 at the first pixel; both neighbours then clamp to
    // the edge and nothing blends.
    int s0 = std::clamp(static_cast<int>(first), 0, stageN - 1);
    int s1 = std::clamp(static_cast<int>(first) + 1, 0, stageN - 1);
    AxisTap& tap = taps[static_cast<size_t>(i)];
    tap.a = static_cast<uint16_t>(std::min(s0 / multiple, srcN - 1));
    tap.b = static_cast<uint16_t>(std::min(s1 / multiple, srcN - 1));
    tap.weight = tap.a == tap.b ? 0 : static_cast<uint16_t>(std::lround((u - first) * 256));
    // A fraction just below 1 rounds up to 256, which means all of `b`. Moving it to `a` keeps
    // weights in 0..255 and lets unblended taps read `a` alone.
    if (tap.weight == 256) {
      tap.a = tap.b;
      tap.weight = 0;
    }
  }
  return taps;
}

std::vector<RowSpan> ChangedRows(const uint8_t* before, const uint8_t* after, int width, int height,
                                 const uint8_t* recoloured) {
  std::vector<RowSpan> spans;
  const size_t w = static_cast<size_t>(std::max(width, 0));
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = after + static_cast<size_t>(y) * w;
    bool changed = std::memcmp(before + static_cast<size_t>(y) * w, row, w) != 0;
    // The same numbers can still look different when the palette moved, so the row is also
    // searched for a flagged colour.
    if (!changed && recoloured) {
      uint8_t any = 0;
      for (size_t x = 0; x < w; ++x) any |= recoloured[row[x]];
      changed = any != 0;
    }
    if (!changed) continue;
    // Neighbouring rows join: changes in rows 3, 4 and 7 give [3, 5) and [7, 8).
    if (!spans.empty() && spans.back().end == y) {
      spans.back().end = y + 1;
    } else {
      spans.push_back(RowSpan{y, y + 1});
    }
  }
  return spans;
}

// Must run before any scaling. It also clears the kept rows, so the next scaling has to cover the
// whole picture before ScaleRows may be given a part.
void SharpScaler::Configure(int srcW, int srcH, int stageW, int stageH, int destW, int destH) {
  srcW_ = srcW;
  srcH_ = srcH;
  cols_ = AxisTaps(srcW, stageW, destW);
  rows_ = AxisTaps(srcH, stageH, destH);
  columnRuns_.clear();
  for (AxisTap tap : cols_) {
    // A sample exactly on the last stage pixel of a block has weight 0 but a different `b`, which
    // would split a run of otherwise equal taps.
    if (tap.weight == 0) tap.b = tap.a;  // an unblended tap reads only `a`
    if (!columnRuns_.empty()) {
      ColumnRun& last = columnRuns_.back();
      if (last.tap.a == tap.a && last.tap.b == tap.b && last.tap.weight == tap.weight) {
        ++last.count;
        continue;
      }
    }
    columnRuns_.push_back(ColumnRun{tap, 1});
  }
  repeat_ = 0;
  // As many runs as source pixels is not enough: each run must also belong to its own pixel, be
  // unblended and have the same length. 320 pixels across 1280 give runs of 4, so repeat_ is 4.
  if (srcW > 0 && columnRuns_.size() == static_cast<size_t>(srcW)) {
    repeat_ = columnRuns_[0].tap.weight == 0 ? columnRuns_[0].count : 0;
    for (int x = 0; x < srcW && repeat_; ++x) {
      const ColumnRun& run = columnRuns_[static_cast<size_t>(x)];
      if (run.tap.weight != 0 || run.tap.a != x || run.count != repeat_) repeat_ = 0;
    }
  }
  wideRows_.assign(static_cast<size_t>(std::max(srcH, 0)) * cols_.size(), 0);
  readers_.assign(static_cast<size_t>(std::max(srcH, 0)), RowSpan{});
  for (size_t y = 0; y < rows_.size(); ++y) {
    const AxisTap& tap = rows_[y];
    // An unblended row reads only `a`, so it must not be listed as a reader of `b`. Output rows
    // come in ascending order, so `first` is set once and `end` only grows.
    for (int s : {int{tap.a}, tap.weight ? int{tap.b} : int{tap.a}}) {
      RowSpan& r = readers_[static_cast<size_t>(s)];
      if (r.Empty()) r.first = static_cast<int>(y);
      r.end = static_cast<int>(y) + 1;
    }
  }
}

RowSpan SharpScaler::OutputRows(RowSpan rows) const {
  RowSpan out;
  for (int s = std::max(rows.first, 0); s < std::min(rows.end, srcH_); ++s) {
    const RowSpan& r = readers_[static_cast<size_t>(s)];
    // When the picture shrinks, some source rows may be read by no output row.
    if (r.Empty()) continue;
    if (out.Empty()) {
      out = r;
    } else {
      out.first = std::min(out.first, r.first);
      out.end = std::max(out.end, r.end);
    }
  }
  return out;
}

template <typename Pixel>
RowSpan SharpScaler::ScaleSpan(Pixel pixel, RowSpan changed, uint32_t* dst, int dstPitch) {
  changed.first = std::max(changed.first, 0);
  changed.end = std::min(changed.end, srcH_);
  const size_t w = cols_.size();
  // The changed rows are first scaled across into wideRows_, and only then are output rows mixed
  // from them, so a source row read by several output rows is scaled across once.
  for (int y = changed.first; y < changed.end; ++y) {
    const size_t row = static_cast<size_t>(y) * srcW_;
    uint32_t* out = &wideRows_[static_cast<size_t>(y) * w];
    // The usual multiples get loops of a fixed length; larger ones and blended columns go through
    // the runs.
    switch (repeat_) {
      case 1: RepeatRow<1>(pixel, row, srcW_, out); break;
      case 2: RepeatRow<2>(pixel, row, srcW_, out); break;
      case 3: RepeatRow<3>(pixel, row, srcW_, out); break;
      case 4: RepeatRow<4>(pixel, row, srcW_, out); break;
      default:
        for (const ColumnRun& run : columnRuns_) {
          uint32_t p = pixel(row + run.tap.a);
          if (run.tap.weight) p = Blend(p, pixel(row + run.tap.b), run.tap.weight);
          for (uint16_t i = 0; i < run.count; ++i) *out++ = p;
        }
    }
  }
  // This can reach past the changed rows' own blocks: an output row blended across the edge also
  // reads a neighbour kept in wideRows_ from an earlier scaling.
  RowSpan outRows = OutputRows(changed);
  for (int y = outRows.first; y < outRows.end; ++y) {
    uint32_t* out =
        reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + static_cast<size_t>(y) * dstPitch);
    const AxisTap& tap = rows_[static_cast<size_t>(y)];
    const uint32_t* a = &wideRows_[tap.a * w];
    if (tap.weight == 0) {
      // Only the picture's pixels are written; bytes of the pitch beyond them keep their contents.
      std::memcpy(out, a, w * sizeof(uint32_t));
      continue;
    }
    BlendRow(a, &wideRows_[tap.b * w], tap.weight, out, w);
  }
  return outRows;
}

void SharpScaler::Scale(const uint32_t* src, uint32_t* dst, int dstPitch) {
  ScaleSpan([src](size_t i) { return src[i]; }, RowSpan{0, srcH_}, dst, dstPitch);
}

void SharpScaler::Scale(const uint8_t* src, const uint32_t* colours, uint32_t* dst, int dstPitch) {
  ScaleRows(src, colours, RowSpan{0, srcH_}, dst, dstPitch);
}

RowSpan SharpScaler::ScaleRows(const uint8_t* src, const uint32_t* colours, RowSpan changed, uint32_t* dst,
                               int dstPitch) {
  return ScaleSpan([src, colours](size_t i) { return colours[src[i]]; }, changed, dst, dstPitch);
}

}  // namespace platform::sdl
