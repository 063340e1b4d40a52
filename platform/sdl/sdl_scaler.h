// Sharp scaling on the processor, for renderers without a graphics card behind them: the same
// picture as nearest-neighbour to whole multiples followed by a linear step, computed directly.
#pragma once
#include <cstdint>
#include <vector>

namespace platform::sdl {

// Where one output pixel along an axis samples the source: pixel `a`, blended towards pixel
// `b` by weight/256. Inside a source pixel's block a == b: only block edges blend.
struct AxisTap {
  uint16_t a = 0, b = 0;
  uint16_t weight = 0;
};

// `stageN` is a whole multiple of `srcN`: the size the picture is enlarged to before the linear
// step to `destN`. With stageN == destN the result is nearest neighbour.
std::vector<AxisTap> AxisTaps(int srcN, int stageN, int destN);

class SharpScaler {
 public:
  void Configure(int srcW, int srcH, int stageW, int stageH, int destW, int destH);
  int DestW() const { return static_cast<int>(cols_.size()); }
  int DestH() const { return static_cast<int>(rows_.size()); }
  // `src` is srcW x srcH pixels 0xAARRGGBB; `dst` has DestH rows of `dstPitch` bytes.
  void Scale(const uint32_t* src, uint32_t* dst, int dstPitch);

 private:
  int srcW_ = 0, srcH_ = 0;
  std::vector<AxisTap> cols_, rows_;
  std::vector<uint32_t> wideRows_;  // each source row already scaled across
};

}  // namespace platform::sdl
