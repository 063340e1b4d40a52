// Sharp scaling of the picture by table: each axis blends only at block edges.
#include "platform/window/scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform::window {
namespace {

// Two pixels at once per pair of channels: red and blue in one word, green in the other.
inline uint32_t Blend(uint32_t p, uint32_t q, uint32_t w) {
  if (w == 0 || p == q) return p;
  uint32_t rb = ((p & 0xFF00FFu) * (256 - w) + (q & 0xFF00FFu) * w) >> 8;
  uint32_t g = ((p & 0x00FF00u) * (256 - w) + (q & 0x00FF00u) * w) >> 8;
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
    __m128i mixed = _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(mixed, opaque));
  }
#endif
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
  if (srcN <= 0 || stageN <= 0) return taps;
  int multiple = std::max(stageN / srcN, 1);
  for (int i = 0; i < destN; ++i) {
    // The centre of output pixel i in stage pixels, as linear filtering samples it.
    double u = (i + 0.5) * stageN / destN - 0.5;
    double first = std::floor(u);
    int s0 = std::clamp(static_cast<int>(first), 0, stageN - 1);
    int s1 = std::clamp(static_cast<int>(first) + 1, 0, stageN - 1);
    AxisTap& tap = taps[static_cast<size_t>(i)];
    tap.a = static_cast<uint16_t>(std::min(s0 / multiple, srcN - 1));
    tap.b = static_cast<uint16_t>(std::min(s1 / multiple, srcN - 1));
    tap.weight = tap.a == tap.b ? 0 : static_cast<uint16_t>(std::lround((u - first) * 256));
    if (tap.weight == 256) {
      tap.a = tap.b;
      tap.weight = 0;
    }
  }
  return taps;
}

void RowColours::Of(const uint8_t* row, int width) {
  uint64_t found[4] = {};
  for (int x = 0; x < width; ++x) found[row[x] >> 6] |= uint64_t{1} << (row[x] & 63);
  std::copy(std::begin(found), std::end(found), bits);
}

std::vector<Box> ChangedBoxes(const uint8_t* before, const uint8_t* after, int width, int height, int tileW,
                              int tileH, int joinTiles, const uint8_t* recoloured,
                              const RowColours* afterColours, const uint32_t* mayDiffer) {
  std::vector<Box> boxes;
  if (width <= 0 || height <= 0 || tileW <= 0 || tileH <= 0) return boxes;
  RowColours recolouredSet;
  if (recoloured) {
    for (int c = 0; c < 256; ++c) {
      if (recoloured[c]) recolouredSet.bits[c >> 6] |= uint64_t{1} << (c & 63);
    }
  }
  const size_t w = static_cast<size_t>(width);
  const int tiles = (width + tileW - 1) / tileW;
  std::vector<Box> open;  // the boxes that reach the band above
  // Tile k of the band holds a changed pixel; `hits` lists the marked tiles, so that a band
  // with a few changes costs a few steps however small the tiles (a pixel each, for one).
  std::vector<uint8_t> marked(static_cast<size_t>(tiles), 0);
  std::vector<int> hits;
  std::vector<Box> growing;
  auto mark = [&](size_t tile) {
    if (marked[tile]) return;
    marked[tile] = 1;
    hits.push_back(static_cast<int>(tile));
  };
  // Marks the tiles of bytes [from, to) of a row that differ, eight bytes at a time; the first
  // byte that differs tells a tile, and the rest of that tile's bytes in the word need no look.
  const unsigned tileWidth = static_cast<unsigned>(tileW);
  auto markDifferences = [&](const uint8_t* was, const uint8_t* row, size_t from, size_t to) {
    size_t x = from;
    for (; x + 8 <= to; x += 8) {
      uint64_t p = 0, q = 0;
      std::memcpy(&p, was + x, 8);
      std::memcpy(&q, row + x, 8);
      for (uint64_t d = p ^ q; d != 0;) {
        const unsigned at = static_cast<unsigned>(x) + static_cast<unsigned>(__builtin_ctzll(d)) / 8;
        const unsigned tile = at / tileWidth;
        mark(tile);
        const unsigned past = (tile + 1) * tileWidth - static_cast<unsigned>(x);  // bytes into the word
        if (past >= 8) break;
        d &= ~uint64_t{0} << (past * 8);
      }
    }
    for (; x < to; ++x) {
      if (was[x] != row[x]) mark(x / tileWidth);
    }
  };
  for (int band = 0; band * tileH < height; ++band) {
    const int y0 = band * tileH, y1 = std::min(y0 + tileH, height);
    hits.clear();
    for (int y = y0; y < y1; ++y) {
      const uint8_t* was = before + static_cast<size_t>(y) * w;
      const uint8_t* row = after + static_cast<size_t>(y) * w;
      if (!mayDiffer) {
        if (std::memcmp(was, row, w) != 0) markDifferences(was, row, 0, w);
      } else {
        // Runs of pieces that may differ, each compared as one.
        for (uint32_t pieces = mayDiffer[y]; pieces != 0;) {
          const unsigned first = static_cast<unsigned>(__builtin_ctz(pieces));
          const uint32_t rest = pieces >> first;
          const unsigned end =
              rest == ~uint32_t{0} ? 32 : first + static_cast<unsigned>(__builtin_ctz(~rest));
          pieces = end >= 32 ? 0 : pieces & (~uint32_t{0} << end);
          const size_t from = std::min(w, size_t{first} * kChangedPieceBytes);
          const size_t to = std::min(w, size_t{end} * kChangedPieceBytes);
          if (from < to && std::memcmp(was + from, row + from, to - from) != 0)
            markDifferences(was, row, from, to);
        }
      }
      bool mayHold = recoloured != nullptr;
      if (mayHold && afterColours) {
        const uint64_t* held = afterColours[y].bits;
        const uint64_t* asked = recolouredSet.bits;
        mayHold =
            ((held[0] & asked[0]) | (held[1] & asked[1]) | (held[2] & asked[2]) | (held[3] & asked[3])) != 0;
      }
      if (mayHold) {
        for (int k = 0; k < tiles; ++k) {
          if (marked[static_cast<size_t>(k)]) continue;
          const int x = k * tileW, n = std::min(tileW, width - x);
          uint8_t any = 0;
          for (int i = 0; i < n; ++i) any |= recoloured[row[x + i]];
          if (any) mark(static_cast<size_t>(k));
        }
      }
    }
    if (hits.empty()) {
      // Nothing here: every box from above ends.
      boxes.insert(boxes.end(), open.begin(), open.end());
      open.clear();
      continue;
    }
    std::sort(hits.begin(), hits.end());
    // Runs of marked tiles, each going on down a box of the band above with the same columns.
    growing.clear();
    size_t above = 0;
    for (size_t h = 0; h < hits.size();) {
      const int k = hits[h];
      int end = k + 1;  // one past the run's last marked tile
      for (++h; h < hits.size() && hits[h] - end < joinTiles; ++h) end = hits[h] + 1;
      const int x0 = k * tileW, x1 = std::min(end * tileW, width);
      while (above < open.size() && open[above].x0 < x0) boxes.push_back(open[above++]);
      if (above < open.size() && open[above].x0 == x0 && open[above].x1 == x1) {
        growing.push_back(open[above++]);
        growing.back().y1 = y1;
      } else {
        growing.push_back(Box{x0, y0, x1, y1});
      }
    }
    for (int k : hits) marked[static_cast<size_t>(k)] = 0;
    boxes.insert(boxes.end(), open.begin() + static_cast<std::ptrdiff_t>(above), open.end());
    std::swap(open, growing);
  }
  boxes.insert(boxes.end(), open.begin(), open.end());
  return boxes;
}

void SharpScaler::Configure(int srcW, int srcH, int stageW, int stageH, int destW, int destH) {
  srcW_ = srcW;
  srcH_ = srcH;
  cols_ = AxisTaps(srcW, stageW, destW);
  rows_ = AxisTaps(srcH, stageH, destH);
  columnRuns_.clear();
  for (AxisTap tap : cols_) {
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
  if (srcW > 0 && columnRuns_.size() == static_cast<size_t>(srcW)) {
    repeat_ = columnRuns_[0].tap.weight == 0 ? columnRuns_[0].count : 0;
    for (int x = 0; x < srcW && repeat_; ++x) {
      const ColumnRun& run = columnRuns_[static_cast<size_t>(x)];
      if (run.tap.weight != 0 || run.tap.a != x || run.count != repeat_) repeat_ = 0;
    }
  }
  wideRows_.assign(static_cast<size_t>(std::max(srcH, 0)) * cols_.size(), 0);
  auto readersOf = [](const std::vector<AxisTap>& taps, int srcN, std::vector<RowSpan>* readers) {
    readers->assign(static_cast<size_t>(std::max(srcN, 0)), RowSpan{});
    for (size_t i = 0; i < taps.size(); ++i) {
      const AxisTap& tap = taps[i];
      for (int s : {int{tap.a}, tap.weight ? int{tap.b} : int{tap.a}}) {
        RowSpan& r = (*readers)[static_cast<size_t>(s)];
        if (r.Empty()) r.first = static_cast<int>(i);
        r.end = static_cast<int>(i) + 1;
      }
    }
  };
  readersOf(rows_, srcH, &readers_);
  readersOf(cols_, srcW, &columnReaders_);
  runStarts_.clear();
  int start = 0;
  for (const ColumnRun& run : columnRuns_) {
    runStarts_.push_back(start);
    start += run.count;
  }
}

RowSpan SharpScaler::OutputSpan(const std::vector<RowSpan>& readers, int first, int end) {
  RowSpan out;
  first = std::max(first, 0);
  end = std::min(end, static_cast<int>(readers.size()));
  // Readers of later source lines start no earlier, so the ends of the span settle it.
  for (int s = first; s < end && out.Empty(); ++s) out = readers[static_cast<size_t>(s)];
  for (int s = end - 1; s >= first; --s) {
    const RowSpan& r = readers[static_cast<size_t>(s)];
    if (r.Empty()) continue;
    out.end = std::max(out.end, r.end);
    break;
  }
  return out;
}

template <typename Pixel>
Box SharpScaler::ScaleBoxWith(Pixel pixel, Box changed, uint32_t* dst, int dstPitch) {
  changed.x0 = std::max(changed.x0, 0);
  changed.y0 = std::max(changed.y0, 0);
  changed.x1 = std::min(changed.x1, srcW_);
  changed.y1 = std::min(changed.y1, srcH_);
  if (changed.Empty()) return Box{};
  const RowSpan across = OutputSpan(columnReaders_, changed.x0, changed.x1);
  const RowSpan down = OutputSpan(readers_, changed.y0, changed.y1);
  if (across.Empty() || down.Empty()) return Box{};
  const size_t w = cols_.size();
  // The changed rows scaled across, in the output columns that read the changed ones.
  for (int y = changed.y0; y < changed.y1; ++y) {
    const size_t row = static_cast<size_t>(y) * srcW_;
    uint32_t* wide = &wideRows_[static_cast<size_t>(y) * w];
    const size_t x = static_cast<size_t>(changed.x0);
    const int n = changed.x1 - changed.x0;
    switch (repeat_) {
      case 1: RepeatRow<1>(pixel, row + x, n, wide + x); break;
      case 2: RepeatRow<2>(pixel, row + x, n, wide + x * 2); break;
      case 3: RepeatRow<3>(pixel, row + x, n, wide + x * 3); break;
      case 4: RepeatRow<4>(pixel, row + x, n, wide + x * 4); break;
      default: {
        // The runs of equal taps that cover the output columns, each cut to them.
        size_t r = static_cast<size_t>(std::upper_bound(runStarts_.begin(), runStarts_.end(), across.first) -
                                       runStarts_.begin() - 1);
        uint32_t* out = wide + across.first;
        for (int i = across.first; i < across.end; ++r) {
          const ColumnRun& run = columnRuns_[r];
          const int count = std::min(runStarts_[r] + run.count, across.end) - i;
          uint32_t p = pixel(row + run.tap.a);
          if (run.tap.weight) p = Blend(p, pixel(row + run.tap.b), run.tap.weight);
          for (int k = 0; k < count; ++k) *out++ = p;
          i += count;
        }
      }
    }
  }
  // The output rows that read them, blended down from the rows scaled across.
  const size_t n = static_cast<size_t>(across.end - across.first);
  for (int y = down.first; y < down.end; ++y) {
    uint32_t* out =
        reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + static_cast<size_t>(y) * dstPitch) +
        across.first;
    const AxisTap& tap = rows_[static_cast<size_t>(y)];
    const uint32_t* a = &wideRows_[tap.a * w + static_cast<size_t>(across.first)];
    if (tap.weight == 0) {
      std::memcpy(out, a, n * sizeof(uint32_t));
      continue;
    }
    BlendRow(a, &wideRows_[tap.b * w + static_cast<size_t>(across.first)], tap.weight, out, n);
  }
  return Box{across.first, down.first, across.end, down.end};
}

void SharpScaler::Scale(const uint32_t* src, uint32_t* dst, int dstPitch) {
  ScaleBoxWith([src](size_t i) { return src[i]; }, Box{0, 0, srcW_, srcH_}, dst, dstPitch);
}

void SharpScaler::Scale(const uint8_t* src, const uint32_t* colours, uint32_t* dst, int dstPitch) {
  ScaleBox(src, colours, Box{0, 0, srcW_, srcH_}, dst, dstPitch);
}

Box SharpScaler::ScaleBox(const uint8_t* src, const uint32_t* colours, Box changed, uint32_t* dst,
                          int dstPitch) {
  return ScaleBoxWith([src, colours](size_t i) { return colours[src[i]]; }, changed, dst, dstPitch);
}

}  // namespace platform::window
