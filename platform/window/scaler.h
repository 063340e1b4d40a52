// Sharp scaling on the processor, for renderers without a graphics card behind them: the same
// picture as nearest-neighbour to whole multiples followed by a linear step, computed directly.
#pragma once
#include <cstdint>
#include <vector>

namespace platform::window {

// Where one output pixel along an axis samples the source: pixel `a`, blended towards pixel
// `b` by weight/256. Inside a source pixel's block a == b: only block edges blend.
struct AxisTap {
  uint16_t a = 0, b = 0;
  uint16_t weight = 0;
};

// `stageN` is a whole multiple of `srcN`: the size the picture is enlarged to before the linear
// step to `destN`. With stageN == destN the result is nearest neighbour.
std::vector<AxisTap> AxisTaps(int srcN, int stageN, int destN);

// Rows (or columns) [first, end).
struct RowSpan {
  int first = 0, end = 0;
  bool Empty() const { return end <= first; }
  bool operator==(const RowSpan&) const = default;
};

// Pixels [x0, x1) x [y0, y1).
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  int Area() const { return Empty() ? 0 : (x1 - x0) * (y1 - y0); }
  bool operator==(const Box&) const = default;
};

// The colours a row of a picture holds, one bit each.
struct RowColours {
  uint64_t bits[4] = {};
  void Of(const uint8_t* row, int width);
  bool Holds(int colour) const { return (bits[colour >> 6] >> (colour & 63)) & 1; }
};

// Boxes, left to right in bands from the top, that cover every pixel where two `width` x
// `height` pictures of colour numbers differ or, when `recoloured` (256 flags) is given, that
// holds a colour whose flag is set. The picture is cut into tiles of `tileW` x `tileH`; the
// boxes are runs of tiles holding such a pixel, joined across gaps of fewer than `joinTiles`
// tiles, and a run joins the box above it when it spans the same columns. `afterColours`, when
// given, holds the colours of each row of `after`: rows holding no recoloured colour are then
// not searched for one. `mayDiffer`, when given, tells where the pictures can differ at all, a
// word a row: bit p stands for bytes kChangedPieceBytes * p onwards of that row; the rest of
// the pictures is not compared.
constexpr int kChangedPieceBytes = 16;
std::vector<Box> ChangedBoxes(const uint8_t* before, const uint8_t* after, int width, int height, int tileW,
                              int tileH, int joinTiles, const uint8_t* recoloured = nullptr,
                              const RowColours* afterColours = nullptr, const uint32_t* mayDiffer = nullptr);

class SharpScaler {
 public:
  void Configure(int srcW, int srcH, int stageW, int stageH, int destW, int destH);
  int DestW() const { return static_cast<int>(cols_.size()); }
  int DestH() const { return static_cast<int>(rows_.size()); }
  // `src` is srcW x srcH pixels 0xAARRGGBB; `dst` has DestH rows of `dstPitch` bytes.
  void Scale(const uint32_t* src, uint32_t* dst, int dstPitch);
  // The same from colour numbers: each source pixel is `colours[index]`.
  void Scale(const uint8_t* src, const uint32_t* colours, uint32_t* dst, int dstPitch);

  // Rescales only the output pixels that read source pixels in `changed`, and returns them.
  // The other source pixels must be as at the last scaling into the same `dst` (with the same
  // colours): the blended output pixels at the box's edges read them from what it kept.
  Box ScaleBox(const uint8_t* src, const uint32_t* colours, Box changed, uint32_t* dst, int dstPitch);
  // The output rows that read any of the source rows `rows`.
  RowSpan OutputRows(RowSpan rows) const { return OutputSpan(readers_, rows.first, rows.end); }

 private:
  // The output rows or columns that read any of the source ones in `span`.
  static RowSpan OutputSpan(const std::vector<RowSpan>& readers, int first, int end);
  template <typename Pixel>
  Box ScaleBoxWith(Pixel pixel, Box changed, uint32_t* dst, int dstPitch);

  int srcW_ = 0, srcH_ = 0;
  std::vector<AxisTap> cols_, rows_;
  // cols_ as runs of equal taps: inside a block each source pixel is looked up once.
  struct ColumnRun {
    AxisTap tap;
    uint16_t count = 0;
  };
  std::vector<ColumnRun> columnRuns_;
  std::vector<int> runStarts_;  // the first output column of each run
  // When every source pixel becomes this many output pixels, none blended: the common case.
  int repeat_ = 0;
  std::vector<uint32_t> wideRows_;  // each source row already scaled across
  // For each source row, the output rows that read it; for each column, the output columns.
  std::vector<RowSpan> readers_, columnReaders_;
};

}  // namespace platform::window
