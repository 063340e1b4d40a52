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

// Rows [first, end).
struct RowSpan {
  int first = 0, end = 0;
  bool Empty() const { return end <= first; }
  bool operator==(const RowSpan&) const = default;
};

// The runs of rows, top to bottom, in which two `width` x `height` pictures of colour numbers
// differ, or, when `recoloured` (256 flags) is given, which hold a colour whose flag is set.
std::vector<RowSpan> ChangedRows(const uint8_t* before, const uint8_t* after, int width, int height,
                                 const uint8_t* recoloured = nullptr);

class SharpScaler {
 public:
  void Configure(int srcW, int srcH, int stageW, int stageH, int destW, int destH);
  int DestW() const { return static_cast<int>(cols_.size()); }
  int DestH() const { return static_cast<int>(rows_.size()); }
  // `src` is srcW x srcH pixels 0xAARRGGBB; `dst` has DestH rows of `dstPitch` bytes.
  void Scale(const uint32_t* src, uint32_t* dst, int dstPitch);
  // The same from colour numbers: each source pixel is `colours[index]`.
  void Scale(const uint8_t* src, const uint32_t* colours, uint32_t* dst, int dstPitch);

  // Rescales only the output rows that read source rows `changed`, and returns them. The other
  // source rows must be as at the last scaling into the same `dst` (with the same colours):
  // the blended output rows at the span's edges read them from what that scaling kept.
  RowSpan ScaleRows(const uint8_t* src, const uint32_t* colours, RowSpan changed, uint32_t* dst,
                    int dstPitch);

 private:
  // The output rows that read any of the source rows `rows`.
  RowSpan OutputRows(RowSpan rows) const;
  template <typename Pixel>
  RowSpan ScaleSpan(Pixel pixel, RowSpan changed, uint32_t* dst, int dstPitch);

  int srcW_ = 0, srcH_ = 0;
  std::vector<AxisTap> cols_, rows_;
  // cols_ as runs of equal taps: inside a block each source pixel is looked up once.
  struct ColumnRun {
    AxisTap tap;
    uint16_t count = 0;
  };
  std::vector<ColumnRun> columnRuns_;
  // When every source pixel becomes this many output pixels, none blended: the common case.
  int repeat_ = 0;
  std::vector<uint32_t> wideRows_;  // each source row already scaled across
  // For each source row, the output rows that read it.
  std::vector<RowSpan> readers_;
};

}  // namespace platform::sdl
