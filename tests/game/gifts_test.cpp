// Gift motion at the edges of its zones, the lane rule, level rises and where new gifts start.
#include <cmath>

#include "game/gifts.h"
#include "game/globals.h"
#include "game/numbers.h"
#include "host/program_end.h"
#include "host/random.h"
#include "tests/game/game_fixture.h"

namespace {

// Gifts and globals are written straight into G, MoveObject or SpawnObject is called on one slot,
// and the state left behind is compared; LaneOfGift is checked directly. A MoveCase is one such
// frame: the gift before, the elf's lane, the gift expected after and the change in score.
// MoveObject must also update the level, the announcement and the status drawing on a delivery, so
// later tests put a gift just past x 350, where a single move delivers it. The spawn tests depend
// on the shared random generator and reseed it to get repeatable draws.
struct MoveCase {
  const char* name;
  Gift before;
  int16_t lane;
  Gift after;
  int16_t scoreChange;
};

// Adds in double and rounds once to float, because the results are compared exactly. Nesting sets
// where rounding happens: Sum(100, Sum(1, 0.05f)) rounds the new speed to float first and then
// adds that rounded speed to y.
float Sum(float a, float b) { return static_cast<float>(static_cast<double>(a) + b); }

// kind, x, y, vx, vy, bounceVx, bounceVy
const MoveCase kMoves[] = {
    {"entry below 60",
     {1, 59.9f, 80, 9, 9, 0.3f, -3.3f},
     0,
     {1, Sum(59.9f, 0.3f), 80, 0.3f, 0, 0.3f, -3.3f},
     0},
    {"x 60 is in the catch zone: gravity",
     {1, 60, 100, 0.3f, 1, 0.3f, -3.3f},
     3,
     {1, Sum(60, 0.3f), Sum(100, Sum(1, 0.05f)), 0.3f, Sum(1, 0.05f), 0.3f, -3.3f},
     0},
    {"x 200 is in the catch zone: caught in lane 3",
     {2, 200, 149.5f, 0.3f, 1, 0.28f, -3.52f},
     3,
     {2, Sum(200, 0.28f), Sum(149.5f, -3.52f), 0.28f, -3.52f, 0.28f, -3.52f},
     0},
    {"y + vy exactly 150 is not yet a catch",
     {1, 80, 148.5f, 0.3f, 1.5f, 0.3f, -3.3f},
     0,
     {1, Sum(80, 0.3f), Sum(148.5f, Sum(1.5f, 0.05f)), 0.3f, Sum(1.5f, 0.05f), 0.3f, -3.3f},
     0},
    {"caught where it is, y not reset",
     {3, 76, 149.5f, 0.3f, 1, 0.275f, -3.6f},
     0,
     {3, Sum(76, 0.275f), Sum(149.5f, -3.6f), 0.275f, -3.6f, 0.275f, -3.6f},
     0},
    {"below 150 outside the lane sinks without gravity",
     {1, 76, 150.5f, 0.3f, 1, 0.3f, -3.3f},
     1,
     {1, Sum(76, 0.3f), 151.5f, 0.3f, 1, 0.3f, -3.3f},
     0},
    {"y + vy exactly 160 is not yet lost",
     {1, 76, 159, 0.3f, 1, 0.3f, -3.3f},
     1,
     {1, Sum(76, 0.3f), 160, 0.3f, 1, 0.3f, -3.3f},
     0},
    {"past 160 outside the lane is lost",
     {1, 76, 159.5f, 0.3f, 1, 0.3f, -3.3f},
     1,
     {0, Sum(76, 0.3f), 160.5f, 0.3f, 1, 0.3f, -3.3f},
     -3},
    {"lane 0 ends at 106: the elf in lane 1 misses it",
     {1, 106, 159.5f, 0.3f, 1, 0.3f, -3.3f},
     1,
     {0, Sum(106, 0.3f), 160.5f, 0.3f, 1, 0.3f, -3.3f},
     -3},
    {"x 107 is lane 1",
     {1, 107, 159.5f, 0.3f, 1, 0.3f, -3.3f},
     1,
     {1, Sum(107, 0.3f), Sum(159.5f, -3.3f), 0.3f, -3.3f, 0.3f, -3.3f},
     0},
    {"exit zone just past 200 falls on",
     {1, 200.5f, 100, 0.3f, 1, 0.3f, -3.3f},
     0,
     {1, Sum(200.5f, 0.3f), Sum(100, Sum(1, 0.05f)), 0.3f, Sum(1, 0.05f), 0.3f, -3.3f},
     0},
    // 149 + 0.95 + 0.05 is just below 150 in double but rounds to 150 as a single sum.
    {"exit zone sum formed in double",
     {1, 250, 149, 0.3f, 0.95f, 0.3f, -3.3f},
     0,
     {1, Sum(250, 0.3f), Sum(149, Sum(0.95f, 0.05f)), 0.3f, Sum(0.95f, 0.05f), 0.3f, -3.3f},
     0},
    {"exit zone lands on 150 and slides",
     {1, 250, 149.5f, 0.3f, 1, 0.3f, -3.3f},
     0,
     {1, Sum(250, 1.2f), 150, 1.2f, 0, 0.3f, -3.3f},
     0},
    {"x 350 is still the exit zone",
     {1, 350, 150, 1.2f, 0, 0.3f, -3.3f},
     0,
     {1, Sum(350, 1.2f), 150, 1.2f, 0, 0.3f, -3.3f},
     0},
    {"past 350 delivered, and moved once more",
     {4, 350.5f, 150, 1.2f, 0, 0.29f, -3.41f},
     0,
     {0, Sum(350.5f, 1.2f), 150, 1.2f, 0, 0.29f, -3.41f},
     1},
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MoveObjectTest : public GameTest, public ::testing::WithParamInterface<MoveCase> {};

// Delivered is not set here, so the test relies on the fixture's fresh start leaving it at 0. The
// float fields are compared without tolerance.
TEST_P(MoveObjectTest, OneFrame) {
  const MoveCase& c = GetParam();
  G.Gifts[2] = c.before;
  G.ElfLane = c.lane;
  G.Score = 10;
  G.Level = 3;
  MoveObject(2);
  const Gift& g = G.Gifts[2];
  EXPECT_EQ(g.kind, c.after.kind);
  EXPECT_EQ(g.x, c.after.x);
  EXPECT_EQ(g.y, c.after.y);
  EXPECT_EQ(g.vx, c.after.vx);
  EXPECT_EQ(g.vy, c.after.vy);
  EXPECT_EQ(g.bounceVx, c.after.bounceVx);
  EXPECT_EQ(g.bounceVy, c.after.bounceVy);
  // Starting from 10 shows both directions: a lost gift leaves 7, a delivered one 11.
  EXPECT_EQ(G.Score, 10 + c.scoreChange);
  // The score change doubles as the mark of a delivery: only +1 means one, while 0 and -3 must
  // leave the count alone.
  EXPECT_EQ(G.Delivered, c.scoreChange == 1 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Zones, MoveObjectTest, ::testing::ValuesIn(kMoves), [](const auto& info) {
  std::string n = info.param.name;
  // GoogleTest accepts only letters, digits and underscores in these names, so "x 107 is lane 1"
  // becomes x_107_is_lane_1. Names must also stay unique after the replacement, so two cases may
  // not differ in punctuation alone.
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// The cases sit on both sides of the lane edges: 106 is lane 0 and 106.5 lane 1, 146 is lane 1 and
// 146.5 lane 2. Rounding x itself to even would turn 106.5 into 106 and give lane 0, so the
// rounding has to act on a shifted value.
TEST(LaneOfGift, RoundsHalvesToEvenThenTruncates) {
  const struct {
    float x;
    int16_t lane;
  } cases[] = {{60, 0},  {61, 0},     {66, 0},  {105.5f, 0}, {106, 0},    {106.5f, 1},
               {107, 1}, {107.5f, 1}, {146, 1}, {146.5f, 2}, {186.5f, 3}, {200, 3}};
  for (const auto& c : cases) EXPECT_EQ(LaneOfGift(c.x), c.lane) << "x = " << c.x;
}

// The level goes up when the new count is a multiple of five: 4 becomes 5 and level 1 becomes 2,
// while 5 becomes 6 and level 2 stays. Counts 50 and 55 check that level 10 is kept.
TEST_F(GameTest, LevelRisesEveryFifthDeliveryUpToTen) {
  const struct {
    int16_t deliveredBefore, levelBefore, levelAfter;
  } cases[] = {{3, 1, 1}, {4, 1, 2}, {5, 2, 2}, {44, 9, 10}, {49, 10, 10}, {54, 10, 10}};
  for (const auto& c : cases) {
    G.Delivered = c.deliveredBefore;
    G.Level = c.levelBefore;
    // Refilled for every case, since a delivery sets the slot's kind to 0.
    G.Gifts[0] = {1, 351, 150, 1.2f, 0, 0.3f, -3.3f};
    MoveObject(0);
    EXPECT_EQ(G.Level, c.levelAfter) << "delivery " << c.deliveredBefore + 1;
  }
}

// Each gift of a player's game is said with the level it brings; a demo's are not.
TEST_F(GameTest, APlayersDeliveryIsAnnouncedWithItsLevelADemosIsNot) {
  const struct {
    int16_t demo, deliveredBefore, levelBefore;
    const char* said;
  } cases[] = {{0, 0, 1, "Delivered 1, level 1"},
               {0, 4, 1, "Delivered 5, level 2"},
               {0, 49, 10, "Delivered 50, level 10"},
               {1, 4, 1, "before"}};
  for (const auto& c : cases) {
    // A known text goes in first, so that a demo's silence shows as "before" and a message from
    // the previous case cannot pass for a new one.
    Machine().Announce("before");
    G.DemoMode = c.demo;
    G.Delivered = c.deliveredBefore;
    G.Level = c.levelBefore;
    G.Gifts[0] = {1, 351, 150, 1.2f, 0, 0.3f, -3.3f};
    MoveObject(0);
    EXPECT_EQ(Machine().Announcement(), c.said) << "delivery " << c.deliveredBefore + 1;
  }
}

TEST_F(GameTest, DeliveryAndLossRedrawTheStatus) {
  G.Score = 1;
  G.Level = 2;
  G.Gifts[0] = {1, 351, 150, 1.2f, 0, 0.3f, -3.3f};
  MoveObject(0);
  EXPECT_EQ(CountIn(0, 0, 300, 10, kSmallGiftColour), 2 * 9);  // two 3 x 3 small gifts
  // Level 2 shows as two caps of 12 x 8, 96 pixels each. This first delivery does not raise the
  // level.
  EXPECT_EQ(CountIn(308, 0, 12, 120, kCapColour), 2 * 96);
  G.Gifts[1] = {1, 76, 159.5f, 0.3f, 1, 0.3f, -3.3f};
  G.ElfLane = 2;
  MoveObject(1);
  // The delivery made the score 2 and the loss takes 3. With a negative score no small gifts may
  // remain, so the two drawn earlier must have been erased.
  EXPECT_EQ(G.Score, -1);
  EXPECT_EQ(CountIn(0, 0, 300, 10, kSmallGiftColour), 0);
}

// 32767 is the largest int16_t, so the point for this delivery does not fit. MoveObject must leave
// by throwing ProgramEnd; a normal return reaches FAIL.
TEST_F(GameTest, DeliveringPast32767IsTheOverflowStop) {
  G.Score = 32767;
  G.Gifts[0] = {1, 351, 150, 1.2f, 0, 0.3f, -3.3f};
  try {
    MoveObject(0);
    FAIL() << "no overflow stop";
  } catch (const host::ProgramEnd& end) { EXPECT_EQ(end.status, kExitOverflow); }
}

// The two Random draws a spawn takes, replayed from the same seed.
struct Draws {
  float kind, gap;
};
// Leaves the shared generator skip + 2 draws on, so the caller must seed it again before the code
// under test runs. The draws are separate statements because their order matters: kind first, then
// gap.
Draws NextTwo(double seed, int skip) {
  host::SeedRandom(seed);
  for (int i = 0; i < skip; ++i) host::Random();
  Draws d;
  d.kind = host::Random();
  d.gap = host::Random();
  return d;
}

TEST_F(GameTest, SpawnPlacesTheGiftARandomGapBehindTheCursor) {
  const struct {
    int16_t level;
    // Level 1 gives 160 - 10 - 8 = 142, so gaps run from 8 to 149; at level 10 they run from 8 to
    // 59.
    int spread;  // 160 - 10 x level - 8
  } cases[] = {{0, 152}, {1, 142}, {10, 52}};
  for (const auto& c : cases) {
    for (int skip = 0; skip < 40; ++skip) {
      const Draws d = NextTwo(7.25, skip);
      // Brings the generator back to where NextTwo took its pair, so SpawnObject draws the same
      // two numbers.
      host::SeedRandom(7.25);
      for (int i = 0; i < skip; ++i) host::Random();
      G.Level = c.level;
      // Reset each time because a spawn moves the cursor to the new gift's x, and the next gap
      // would count from there.
      G.SpawnCursorX = -20.3f;
      G.Gifts[5] = {0, 0, 0, 1.5f, -2.5f, 0, 0};
      SpawnObject(5, 171);
      const Gift& g = G.Gifts[5];
      // A draw of 0.6 gives floor(2.4) + 1 = kind 3.
      const int kind = static_cast<int>(std::floor(static_cast<double>(d.kind) * 4)) + 1;
      const double gap = std::floor(static_cast<double>(d.gap) * c.spread + 8);
      ASSERT_EQ(g.kind, kind);
      // The subtraction is done in double and rounded to float once, at the end.
      ASSERT_EQ(g.x, static_cast<float>(-20.3f - gap));
      ASSERT_EQ(G.SpawnCursorX, g.x);
      ASSERT_EQ(g.y, 171);
      ASSERT_GE(gap, 8);
      ASSERT_LE(gap, 7 + c.spread);
      // Velocities are left for the first move to set.
      ASSERT_EQ(g.vx, 1.5f);
      ASSERT_EQ(g.vy, -2.5f);
    }
  }
}

// Row 0 of the table only lets the kind serve as index. The kind is asserted to be 1 to 4 before
// it indexes either array.
TEST_F(GameTest, SpawnSetsTheBounceOfItsKind) {
  const float bounce[5][2] = {{0, 0}, {0.3f, -3.3f}, {0.28f, -3.52f}, {0.275f, -3.6f}, {0.29f, -3.41f}};
  bool seen[5] = {};
  host::SeedRandom(1);
  for (int i = 0; i < 200; ++i) {
    SpawnObject(0, 80);
    const Gift& g = G.Gifts[0];
    ASSERT_GE(g.kind, 1);
    ASSERT_LE(g.kind, 4);
    seen[g.kind] = true;
    EXPECT_EQ(g.bounceVx, bounce[g.kind][0]);
    EXPECT_EQ(g.bounceVy, bounce[g.kind][1]);
  }
  // Without this, a kind that never came up in the 200 spawns would go unchecked unnoticed.
  EXPECT_TRUE(seen[1] && seen[2] && seen[3] && seen[4]);
}

}  // namespace
