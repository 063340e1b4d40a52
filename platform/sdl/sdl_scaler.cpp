// Sharp scaling of the picture by table: each axis blends only at block edges.
#include "platform/sdl/sdl_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::sdl {
namespace {

// Two pixels at once per pair of channels: red and blue in one word, green in the other.
inline uint32_t Blend(uint32_t p, uint32_t q, uint32_t w) {
  if (w == 0 || p == q) return p;
  uint32_t rb = ((p & 0xFF00FFu) * (256 - w) + (q & 0xFF00FFu) * w) >> 8;
  uint32_t g = ((p & 0x00FF00u) * (256 - w) + (q & 0x00FF00u) * w) >> 8;
  return 0xFF000000u | (rb & 0xFF00FFu) | (g & 0x00FF00u);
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

void SharpScaler::Configure(int srcW, int srcH, int stageW, int stageH, int destW, int destH) {
  srcW_ = srcW;
  srcH_ = srcH;
  cols_ = AxisTaps(srcW, stageW, destW);
  rows_ = AxisTaps(srcH, stageH, destH);
  wideRows_.assign(static_cast<size_t>(srcH) * cols_.size(), 0);
}

void SharpScaler::Scale(const uint32_t* src, uint32_t* dst, int dstPitch) {
  const size_t w = cols_.size();
  for (int y = 0; y < srcH_; ++y) {
    const uint32_t* in = src + static_cast<size_t>(y) * srcW_;
    uint32_t* out = &wideRows_[static_cast<size_t>(y) * w];
    for (size_t x = 0; x < w; ++x) out[x] = Blend(in[cols_[x].a], in[cols_[x].b], cols_[x].weight);
  }
  for (size_t y = 0; y < rows_.size(); ++y) {
    uint32_t* out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + y * dstPitch);
    const AxisTap& tap = rows_[y];
    const uint32_t* a = &wideRows_[tap.a * w];
    if (tap.weight == 0) {
      std::memcpy(out, a, w * sizeof(uint32_t));
      continue;
    }
    const uint32_t* b = &wideRows_[tap.b * w];
    for (size_t x = 0; x < w; ++x) out[x] = Blend(a[x], b[x], tap.weight);
  }
}

}  // namespace platform::sdl
