// Lines and circles: the exact points their stepping rules plot, and clipping without wrap.
#include <set>

#include "tests/fb/draw/draw_fixture.h"

TEST_F(DrawTest, LinePlotsTheStepsOfItsErrorTerm) {
  struct Case {
    int16_t x1, y1, x2, y2;
    Pixels expected;
  };
  const Case cases[] = {
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {5, 5, 3, 0, {{5, 5}, {5, 4}, {4, 3}, {4, 2}, {3, 1}, {3, 0}}},
      {0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {3, 3, 3, 3, {{3, 3}}},
      // Points off the frame are dropped one by one, never moved or wrapped.
      {-5, 10, 10, 10, Rect(0, 10, 10, 10)},
      {318, 198, 322, 202, {{318, 198}, {319, 199}}},
      // End points as far apart as 16 bits allow still give the whole line between them.
      {-32768, 100, 32767, 100, Rect(0, 319, 100, 100)},
      {160, -32768, 160, 32767, Rect(160, 160, 0, 199)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")");
    Repaint();
    FbLine(c.x1, c.y1, c.x2, c.y2, 9);
    EXPECT_EQ(Drawn(), Sorted(c.expected));
    EXPECT_EQ(TailChanges(), 0);
  }
}

TEST_F(DrawTest, LineFarOffTheFrameCrossesItStraight) {
  // From (-20000, 0) to (300, 150): one point per column, each within half a pixel of the
  // true line. Differences this large overflow a 16-bit error term.
  FbLine(-20000, 0, 300, 150, 9);
  const Pixels drawn = Drawn();
  ASSERT_EQ(drawn.size(), 301u);
  for (const auto& p : drawn) EXPECT_NEAR(p.y, 150.0 * (p.x + 20000) / 20300, 0.5 + 1e-9) << p;
}

namespace {

// The eight mirror images of each point about the centre.
std::set<XY> Octants(std::initializer_list<XY> base) {
  std::set<XY> all;
  for (const auto& p : base)
    for (int sx : {1, -1})
      for (int sy : {1, -1}) {
        all.insert({sx * p.x, sy * p.y});
        all.insert({sx * p.y, sy * p.x});
      }
  return all;
}

}  // namespace

TEST_F(DrawTest, CircleOutlineFollowsItsDecisionRule) {
  struct Case {
    int16_t radius;
    std::set<XY> offsets;
  };
  const Case cases[] = {
      {0, {{0, 0}}},
      {1, Octants({{0, 1}})},
      {-1, Octants({{0, 1}})},  // stops after its first eight points, the same four pixels
      {2, Octants({{0, 2}, {1, 2}})},
      {5, Octants({{0, 5}, {1, 5}, {2, 4}, {3, 3}})},
      // Below -1 the stop test would only be met after the 16-bit terms wrap: nothing is drawn.
      {-2, {}},
      {-32768, {}},
  };
  EXPECT_EQ(Octants({{0, 2}, {1, 2}}).size(), 12u);
  EXPECT_EQ(Octants({{0, 5}, {1, 5}, {2, 4}, {3, 3}}).size(), 24u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius);
    Repaint();
    FbCircle(100, 50, c.radius, 9);
    Pixels expected;
    for (const auto& o : c.offsets) expected.push_back({100 + o.x, 50 + o.y});
    EXPECT_EQ(Drawn(), Sorted(expected));
  }
}

TEST_F(DrawTest, CircleAtACornerIsClippedNotWrapped) {
  FbCircle(0, 0, 5, 9);
  Pixels expected;
  for (const auto& o : Octants({{0, 5}, {1, 5}, {2, 4}, {3, 3}}))
    if (o.x >= 0 && o.y >= 0) expected.push_back(o);
  EXPECT_EQ(Drawn(), Sorted(expected));
  EXPECT_EQ(TailChanges(), 0);
}
