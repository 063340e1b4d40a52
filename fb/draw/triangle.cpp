// Filled triangles: scan lines between a long edge and two short edges, in extended precision.
#include <utility>

#include "fb/draw/extended_round.h"
#include "fb/fb.h"
#include "fb/fb_internal.h"

namespace {

using Vertex = int16_t[2];  // x, y

// The sort compares y as an unsigned 16-bit number.
void OrderByY(Vertex& a, Vertex& b) {
  if (static_cast<uint16_t>(a[1]) > static_cast<uint16_t>(b[1])) {
    std::swap(a[0], b[0]);
    std::swap(a[1], b[1]);
  }
}

// The rows a half draws: at least one, even when it is flat.
int32_t RowsOf(const Vertex& from, const Vertex& to) { return to[1] > from[1] ? to[1] - from[1] : 1; }

// An edge's x on successive rows: from's x, then running sums of the slope, the quotient of the
// signed coordinate differences (which need 17 bits); 0 for a flat edge.
fbdraw::RunningSum EdgeSums(const Vertex& from, const Vertex& to, int32_t count) {
  if (to[1] == from[1]) return fbdraw::RunningSum(from[0], 0, 1, count);
  return fbdraw::RunningSum(from[0], int32_t{to[0]} - from[0], static_cast<int16_t>(to[1] - from[1]), count);
}

}  // namespace

void FbFillTriangle(const FbPoint& p1, const FbPoint& p2, const FbPoint& p3, int16_t colour) {
  if (!FbReady()) return;
  // Work on the library's copy; the caller's points stay as they are.
  auto& v = gFb.TriangleVertices;
  v[0][0] = p1.x, v[0][1] = p1.y;
  v[1][0] = p2.x, v[1][1] = p2.y;
  v[2][0] = p3.x, v[2][1] = p3.y;
  OrderByY(v[1], v[2]);
  OrderByY(v[0], v[2]);
  OrderByY(v[0], v[1]);
  // A negative y would sort as the largest unsigned row and send the lower half through tens
  // of thousands of rows clamped onto row 199; such a triangle asks for nothing on the frame,
  // so it draws nothing. With every y at 0 or above the unsigned order is the signed one.
  if (v[0][1] < 0 || v[1][1] < 0 || v[2][1] < 0) return;
  if (v[2][1] == v[0][1]) return;

  // The positions are running sums of the slopes in the extended format (64-bit significand,
  // ties to even), worked out in integers so that every machine draws the same edges. p, on
  // the long edge, is carried from the upper half into the lower.
  fbdraw::RunningSum p = EdgeSums(v[0], v[2], RowsOf(v[0], v[1]) + RowsOf(v[1], v[2]));

  // One half: the rows between the long edge and the short edge from `from` to `to`.
  // Each half draws at least one row, even when it is flat: the upper half then draws the
  // single pixel at P1, and a flat bottom gets its row once, from the long edge to P2.
  // Every y is 0 .. 32,767 here, so the rows never wrap.
  const auto half = [&](const Vertex& from, const Vertex& to) {
    const int32_t rows = RowsOf(from, to);
    fbdraw::RunningSum q = EdgeSums(from, to, rows);
    for (int32_t k = 0; k < rows; ++k, p.Next(), q.Next())
      FbHLine(p.Nearest(), static_cast<int16_t>(from[1] + k), q.Nearest(), colour);
  };
  half(v[0], v[1]);
  half(v[1], v[2]);
}
