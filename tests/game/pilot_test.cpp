// The demo pilot: which gift it follows and how it walks the elf there.
#include "game/globals.h"
#include "game/play.h"
#include "tests/game/game_fixture.h"

namespace {

// Sets up gifts, a lane and a cooldown in the global state G, runs one pilot step and compares the
// target, lane and cooldown it leaves there. Each row of kPilot becomes a separately named test
// through the parameterized suite.
struct Placed {
  int slot;
  float x, y;
};

struct PilotCase {
  const char* name;
  std::vector<Placed> gifts;
  int16_t lane, cooldown;
  int16_t targetX, targetY, laneAfter, cooldownAfter;
};

// The rows pin down the step: the elf moves one lane when the cooldown is at least 4 and the
// wanted lane differs, and a move sets the cooldown to 0. A later gift's raw y is compared with
// the target's rounded y, so 100.2 replaces 100.4, which was stored as 100.
const PilotCase kPilot[] = {
    {"no gift: walk to lane 0", {}, 2, 4, 0, 0, 1, 0},
    {"no gift, cooldown 3: wait", {}, 2, 3, 0, 0, 2, 3},
    {"no gift, in lane 0: stay", {}, 0, 5, 0, 0, 0, 5},
    {"lowest gift wins", {{0, 150, 90}, {4, 80, 120}}, 2, 5, 80, 120, 1, 0},
    {"equal rounded y keeps the earlier slot", {{1, 190, 100}, {2, 70, 100}}, 0, 5, 190, 100, 1, 0},
    {"a later slot above the rounded y replaces it",
     {{1, 70, 100.4f}, {2, 190, 100.2f}},
     0,
     5,
     190,
     100,
     1,
     0},
    {"x 60 and 200 are outside the stretch", {{0, 60, 140}, {1, 200, 140}}, 1, 5, 0, 0, 0, 0},
    {"x 106 is lane 0", {{0, 106, 100}}, 1, 5, 106, 100, 0, 0},
    {"x 107 is lane 1", {{0, 107, 100}}, 1, 5, 107, 100, 1, 5},
    {"x 106.5 rounds to 106 first: lane 0", {{0, 106.5f, 100}}, 1, 5, 106, 100, 0, 0},
    {"x 61 counts for lane 0", {{3, 61, 100}}, 1, 5, 61, 100, 0, 0},
    {"one lane a step", {{0, 190, 100}}, 0, 4, 190, 100, 1, 0},
    {"lane 3 is the last", {{0, 199, 100}}, 3, 5, 199, 100, 3, 5},
};

// GoogleTest finds this by argument type and prints the name instead of the struct's raw bytes.
void PrintTo(const PilotCase& c, std::ostream* os) { *os << c.name; }

class PilotTest : public GameTest, public ::testing::WithParamInterface<PilotCase> {};

TEST_P(PilotTest, Step) {
  const PilotCase& c = GetParam();
  for (const Placed& p : c.gifts) G.Gifts[p.slot] = {1, p.x, p.y, 0, 0, 0, 0};
  // A freed slot's leftovers do not count.
  G.Gifts[10] = {0, 100, 149, 0, 0, 0, 0};
  G.ElfLane = c.lane;
  G.PilotCooldown = c.cooldown;
  RunPilot();
  EXPECT_EQ(G.PilotTargetX, c.targetX);
  EXPECT_EQ(G.PilotTargetY, c.targetY);
  EXPECT_EQ(G.ElfLane, c.laneAfter);
  EXPECT_EQ(G.PilotCooldown, c.cooldownAfter);
}

// GoogleTest accepts only letters, digits and underscores here, and the names must still differ
// after the replacement.
INSTANTIATE_TEST_SUITE_P(Cases, PilotTest, ::testing::ValuesIn(kPilot), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

}  // namespace
