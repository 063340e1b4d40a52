// Filled triangles: scan lines between a long edge and two short edges, in extended precision.
#include <utility>

#include "fb/draw/draw_math.h"
#include "fb/fb.h"
#include "fb/fb_internal.h"

using fbdraw::Nearest16;

namespace {

using Vertex = int16_t[2];  // x, y

// The sort compares y as an unsigned 16-bit number.
void OrderByY(Vertex& a, Vertex& b) {
  if (static_cast<uint16_t>(a[1]) > static_cast<uint16_t>(b[1])) {
    std::swap(a[0], b[0]);
    std::swap(a[1], b[1]);
  }
}

// Slope of an edge as a quotient of signed coordinate differences taken in floating point,
// so that no 16-bit difference overflows; 0 for a flat edge.
long double Slope(const Vertex& from, const Vertex& to) {
  if (to[1] == from[1]) return 0.0L;
  return (static_cast<long double>(to[0]) - from[0]) / (static_cast<long double>(to[1]) - from[1]);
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

  const long double longSlope = Slope(v[0], v[2]);
  const long double upperSlope = Slope(v[0], v[1]);
  const long double lowerSlope = Slope(v[1], v[2]);
  long double p = v[0][0];  // on the long edge, carried from the upper half into the lower

  // One half: the rows between the long edge and the short edge from `from` to `to`.
  // Each half draws at least one row, even when it is flat: the upper half then draws the
  // single pixel at P1, and a flat bottom gets its row once, from the long edge to P2.
  // Rows count as unsigned 16-bit numbers, like the sort, so a row of 32,767 steps to 32,768
  // and ends the half rather than wrapping to -32,768.
  const auto half = [&](const Vertex& from, const Vertex& to, long double slope) {
    long double q = from[0];
    uint16_t row = static_cast<uint16_t>(from[1]);
    do {
      FbHLine(Nearest16(p), static_cast<int16_t>(row), Nearest16(q), colour);
      p += longSlope;
      q += slope;
      ++row;
    } while (row < static_cast<uint16_t>(to[1]));
  };
  half(v[0], v[1], upperSlope);
  half(v[1], v[2], lowerSlope);
}
