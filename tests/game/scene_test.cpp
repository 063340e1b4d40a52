// Drawing gifts, the elf and the status display into the back buffer.
#include "game/scene.h"
#include "game/globals.h"
#include "tests/game/game_fixture.h"

namespace {

// Fills the back buffer with one background colour, calls a drawing routine, then counts pixels by
// colour in rectangles given as left, top, width and height. Pixels that still have the background
// colour are taken as untouched, so the counts check both what was painted and what had to be left
// alone. The routines take their input from the shared state in G, which each test sets first.
constexpr uint8_t kBackground = 99;

TEST_F(GameTest, GiftsAreDrawnAndErasedOnlyStrictlyInside8To312) {
  const struct {
    float x;
    int left;  // -1: neither drawn nor erased
  } cases[] = {{8, -1},       {8.25f, 0},     {20.5f, 12}, {21.5f, 14},
               {311.5f, 304}, {311.75f, 304}, {312, -1},   {-30, -1}};
  // The box's left edge is x - 8 rounded half to even: 20.5 gives 12.5 and so 12, 21.5 gives 13.5
  // and so 14. Its top is y - 16, here 84.
  for (const auto& c : cases) {
    FillFrame(kBackground);
    G.Gifts[3] = {2, c.x, 100, 0, 0, 0, 0};
    DrawObject(3, 1);
    if (c.left < 0) {
      EXPECT_EQ(CountIn(0, 0, 320, 200, kBackground), 64000) << "x = " << c.x;
      DrawObject(3, 0);
      EXPECT_EQ(CountIn(0, 0, 320, 200, kBackground), 64000) << "x = " << c.x;
      continue;
    }
    EXPECT_EQ(CountIn(c.left, 84, 16, 16, 2), 256) << "x = " << c.x;
    // The whole-screen count proves that nothing outside the 16 by 16 box changed.
    EXPECT_EQ(CountIn(0, 0, 320, 200, kBackground), 64000 - 256) << "x = " << c.x;
    DrawObject(3, 0);
    EXPECT_EQ(CountIn(c.left, 84, 16, 16, 0), 256) << "x = " << c.x;
  }
}

TEST_F(GameTest, DrawingAFreedSlotErasesItsBox) {
  FillFrame(kBackground);
  // The 0 in the first field marks the slot as freed, so even a call to draw paints the box with
  // colour 0.
  G.Gifts[0] = {0, 100.5f, 50.5f, 0, 0, 0, 0};  // both halves round to even: 92, 34
  DrawObject(0, 1);
  EXPECT_EQ(CountIn(92, 34, 16, 16, 0), 256);
  EXPECT_EQ(CountIn(0, 0, 320, 200, 0), 256);
}

TEST_F(GameTest, MoveElfErasesTheOldLaneAndDrawsTheNew) {
  FillFrame(kBackground);
  // MoveElf erases the lane held here, so it must be set before the call. Lanes are 40 pixels
  // apart from x = 67, which puts lane 2 at 147.
  G.ElfLane = 2;
  MoveElf(0);
  EXPECT_EQ(G.ElfLane, 0);
  EXPECT_EQ(CountIn(147, 150, 16, 32, 0), 16 * 32);
  EXPECT_EQ(CountIn(67, 150, 16, 32, kElfColour), 16 * 32);
  MoveElf(3);
  EXPECT_EQ(CountIn(67, 150, 16, 32, 0), 16 * 32);
  EXPECT_EQ(CountIn(187, 150, 16, 32, kElfColour), 16 * 32);
}

// Small gifts counted by their top-left pixels at (4i - 2, 1).
int ScoreMarks() {
  const uint8_t* frame = dosmem::Window(FbBufferSegment());
  int n = 0;
  // Looks at 80 places, the last at x = 318, so marks past the 74th would be counted too.
  for (int i = 1; 4 * i - 2 < 320; ++i) n += frame[320 + 4 * i - 2] == 6;
  return n;
}

TEST_F(GameTest, StatusShowsScoreUpTo74AndOneCapPerLevel) {
  const struct {
    int16_t score, level;
    int marks;
  } cases[] = {{-4, 1, 0}, {0, 0, 0}, {1, 1, 1}, {74, 10, 74}, {75, 10, 74}, {500, 3, 74}};
  for (const auto& c : cases) {
    FillFrame(kBackground);
    G.Score = c.score;
    G.Level = c.level;
    DrawStatus();
    EXPECT_EQ(ScoreMarks(), c.marks) << "score " << c.score;
    EXPECT_EQ(CountIn(0, 0, 320, 10, kSmallGiftColour), 9 * c.marks) << "score " << c.score;
    // A cap fills 12 by 8 pixels, 96 in all.
    EXPECT_EQ(CountIn(308, 0, 12, 120, kCapColour), 96 * c.level) << "level " << c.level;
    // The cleared areas: the score row across the width and the column's 120 rows; no more.
    EXPECT_EQ(CountIn(0, 0, 320, 10, kBackground), 0);
    EXPECT_EQ(CountIn(308, 10, 12, 110, kBackground), 0);
    EXPECT_EQ(CountIn(0, 10, 308, 190, kBackground), 308 * 190);
    EXPECT_EQ(CountIn(308, 120, 12, 80, kBackground), 12 * 80);
  }
}

TEST_F(GameTest, TenthCapHasItsTopAtRow73) {
  FillFrame(kBackground);
  G.Level = 10;
  DrawStatus();
  EXPECT_EQ(Pixel(308, 73), kCapColour);
  EXPECT_EQ(Pixel(308, 80), kCapColour);
  // The cap covers rows 73 to 80; row 81 is cleared and separates it from the one below.
  EXPECT_EQ(Pixel(308, 81), 0);
}

}  // namespace
