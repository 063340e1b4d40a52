// Filled triangles: the rows and spans the scan-line rule gives, the vertex sort, and the
// triangles that ask for nothing.
#include <array>
#include <map>

#include "fb/fb_state.h"
#include "tests/fb/draw/draw_fixture.h"

namespace {

struct Span {
  int y, x1, x2;
};

Pixels Spans(std::initializer_list<Span> spans) {
  Pixels p;
  for (const auto& s : spans)
    for (int x = s.x1; x <= s.x2; ++x) p.push_back({x, s.y});
  return Sorted(p);
}

}  // namespace

TEST_F(DrawTest, TriangleFillsRowsBetweenItsEdges) {
  struct Case {
    const char* name;
    FbPoint p1, p2, p3;
    Pixels expected;
  };
  const Case cases[] = {
      // Long edge slope 1/3, short edges 3 and -1; the bottom vertex's row is not drawn.
      {"middle vertex to the right",
       {0, 0},
       {6, 2},
       {2, 6},
       Spans({{0, 0, 0}, {1, 0, 3}, {2, 1, 6}, {3, 1, 5}, {4, 1, 4}, {5, 2, 3}})},
      // A flat bottom gets its row once, from the long edge to P2; halves round to even.
      {"flat bottom",
       {10, 0},
       {0, 4},
       {20, 4},
       Spans({{0, 10, 10}, {1, 8, 12}, {2, 5, 15}, {3, 2, 18}, {4, 0, 20}})},
      {"all on one row", {0, 5}, {10, 5}, {20, 5}, {}},
      // A negative y would sort below every row and run the lower half through thousands of
      // rows clamped onto row 199; such a triangle draws nothing.
      {"a vertex above the frame", {10, -1}, {0, 20}, {20, 20}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Repaint();
    FbFillTriangle(c.p1, c.p2, c.p3, 9);
    EXPECT_EQ(Drawn(), c.expected);
  }
}

TEST_F(DrawTest, TriangleWithFlatTopSpansBothTopVerticesAndStopsAboveTheBottom) {
  FbFillTriangle({10, 10}, {50, 10}, {30, 50}, 9);
  std::map<int, std::pair<int, int>> rows;  // y -> leftmost, rightmost
  size_t count = 0;
  for (const auto& p : Drawn()) {
    auto [it, fresh] = rows.try_emplace(p.y, p.x, p.x);
    if (!fresh) it->second.second = p.x;
    ++count;
  }
  ASSERT_EQ(rows.size(), 40u) << "rows 10..49";
  EXPECT_EQ(rows.begin()->first, 10);
  EXPECT_EQ(rows.rbegin()->first, 49);
  const std::pair<int, int> ten{10, 50}, eleven{11, 50}, twelve{12, 49}, thirteen{12, 48}, last{30, 30};
  EXPECT_EQ(rows[10], ten);
  EXPECT_EQ(rows[11], eleven);  // 49.5 rounds to the even 50
  EXPECT_EQ(rows[12], twelve);  // 11.5 rounds to the even 12
  EXPECT_EQ(rows[13], thirteen);
  EXPECT_EQ(rows[49], last);
  size_t spans = 0;
  for (const auto& [y, r] : rows) spans += static_cast<size_t>(r.second - r.first + 1);
  EXPECT_EQ(count, spans) << "every row is one unbroken span";
}

TEST_F(DrawTest, TriangleSortsItsOwnCopyOfThePoints) {
  const std::array<FbPoint, 3> points = {FbPoint{6, 2}, FbPoint{2, 6}, FbPoint{0, 0}};
  FbFillTriangle(points[2], points[0], points[1], 9);
  const std::vector<uint8_t> reference(Back(), Back() + 64000);
  std::array<int, 3> order = {0, 1, 2};
  do {
    Repaint();
    const FbPoint a = points[order[0]], b = points[order[1]], c = points[order[2]];
    FbFillTriangle(a, b, c, 9);
    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), Back()))
        << "order " << order[0] << order[1] << order[2];
    EXPECT_EQ(a.y, points[order[0]].y) << "the caller's points are not changed";
  } while (std::next_permutation(order.begin(), order.end()));
  const int16_t sorted[3][2] = {{0, 0}, {6, 2}, {2, 6}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(gFb.TriangleVertices[i][0], sorted[i][0]);
    EXPECT_EQ(gFb.TriangleVertices[i][1], sorted[i][1]);
  }
}

TEST_F(DrawTest, TriangleFarBelowTheFrameClampsOntoTheLastRow) {
  // Flat bottom on row 32,767: the rows count unsigned and end there instead of wrapping.
  FbFillTriangle({160, 190}, {0, 32767}, {319, 32767}, 9);
  for (const auto& p : Drawn()) ASSERT_GE(p.y, 190) << p;
  for (int x = 0; x < 320; ++x) EXPECT_EQ(At(x, 199), 9) << x;
  EXPECT_EQ(TailChanges(), 0);
}
