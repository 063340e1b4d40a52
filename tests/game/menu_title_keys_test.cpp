// One menu frame (snow, parade, keys), the player's keys in a game frame, and the palette,
// sprites and picture the title leaves behind.
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "game/globals.h"
#include "game/menu.h"
#include "game/pictures.h"
#include "game/states.h"
#include "game/title.h"
#include "host/keys_clock.h"
#include "host/random.h"
#include "tests/game/game_fixture.h"
#include "tests/game/pcx_files.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr uint8_t kBackground = 99;

int RandomBelowReplayed(int n) {
  return static_cast<int>(std::floor(static_cast<double>(host::Random()) * n));
}

class MenuFrameTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The parade waits off the screen and every flake sits in its own column, in rows 1 to
    // 57, so that only what a test sets up draws random numbers or shares a pixel.
    for (int s = 0; s < kParadeSlots; ++s) G.Gifts[s] = {1, -100, 171, 0, 0, 0.3f, -3.3f};
    for (int i = 1; i <= kFlakes; ++i) {
      G.Flakes[i][0] = static_cast<int16_t>(i);
      G.Flakes[i][1] = static_cast<int16_t>(1 + i % 57);
    }
    G.MenuStartTime = host::SecondsTimer();
    FillFrame(kBackground);
  }
};

TEST_F(MenuFrameTest, EachFlakeIsErasedMovedAndDrawnInTheColourOfItsRow) {
  const int wrapping[] = {1, 100, 200};
  for (int i : wrapping) G.Flakes[i][1] = 59;
  G.Flakes[50][1] = 58;
  host::SeedRandom(5);
  const int flips = Machine().FramesWritten();
  MenuFrame();
  EXPECT_EQ(Machine().FramesWritten(), flips + 1);

  const struct { int flake, rowBefore; } moving[] = {{50, 58}, {56, 57}, {57, 1}, {7, 8}};
  for (const auto& m : moving) {
    EXPECT_EQ(G.Flakes[m.flake][0], m.flake);
    EXPECT_EQ(G.Flakes[m.flake][1], m.rowBefore + 1) << "flake " << m.flake;
    EXPECT_EQ(Pixel(m.flake, m.rowBefore + 1), m.rowBefore + 1 + 30) << "flake " << m.flake;
    EXPECT_EQ(Pixel(m.flake, m.rowBefore), 0) << "flake " << m.flake;
  }
  // Below row 58 a flake starts again in row 0, in a new column drawn in flake order.
  host::SeedRandom(5);
  std::set<int> columns;
  for (int i : wrapping) {
    const int column = RandomBelowReplayed(320);
    EXPECT_EQ(G.Flakes[i][0], column) << "flake " << i;
    EXPECT_EQ(G.Flakes[i][1], 0) << "flake " << i;
    EXPECT_EQ(Pixel(column, 0), 30) << "flake " << i;
    EXPECT_EQ(Pixel(i, 59), 0) << "flake " << i;
    columns.insert(column);
  }
  ASSERT_EQ(columns.size(), 3u);
  // Two pixel writes a flake and nothing else: the parade stayed off the screen.
  EXPECT_EQ(CountIn(0, 0, 320, 200, kBackground), 64000 - 2 * kFlakes);
}

TEST_F(MenuFrameTest, AGiftAt320OrMoreIsRespawnedBehindTheCursorWhichFollowsTheQueue) {
  G.Level = 0;
  G.SpawnCursorX = -40.5f;
  G.Gifts[0] = {3, 100.25f, 171, 0, 0, 0.275f, -3.6f};
  G.Gifts[1] = {2, 320, 171, 0, 0, 0.28f, -3.52f};
  G.Gifts[2] = {0, 50, 171, 0, 0, 0, 0};
  G.Gifts[3] = {4, 319.5f, 171, 0, 0, 0.29f, -3.41f};
  host::SeedRandom(9);
  MenuFrame();

  host::SeedRandom(9);
  float cursor = -40.5f;
  for (int slot : {1, 2}) {
    const int kind = RandomBelowReplayed(4) + 1;
    const double gap = std::floor(static_cast<double>(host::Random()) * 152 + 8);  // Level 0
    cursor = static_cast<float>(static_cast<double>(cursor) - gap);
    EXPECT_EQ(G.Gifts[slot].kind, kind) << "slot " << slot;
    EXPECT_EQ(G.Gifts[slot].x, cursor) << "slot " << slot;  // not moved in the frame it spawns
    EXPECT_EQ(G.Gifts[slot].y, 171) << "slot " << slot;
  }
  EXPECT_EQ(G.SpawnCursorX, static_cast<float>(static_cast<double>(cursor) + 1));
  EXPECT_EQ(G.Gifts[0].x, 101.25f);
  EXPECT_EQ(G.Gifts[3].x, 320.5f);  // below 320 at the start of the frame: moved on
  // Erased at 92 (92.25 rounded), drawn at 93: one column of the erase box shows.
  EXPECT_EQ(CountIn(93, 155, 16, 16, kGiftColour[3]), 256);
  EXPECT_EQ(CountIn(92, 155, 1, 16, 0), 16);
  EXPECT_EQ(CountIn(0, 60, 320, 140, kBackground), 320 * 140 - 256 - 16);
}

TEST_F(MenuFrameTest, KeysActAfterTheFlipInEitherCaseAndOthersDoNothing) {
  const struct {
    const char* key;
    State next;
    int16_t demo;
    int retraces;  // the frame's wait, and the fade to black before leaving
  } cases[] = {
      {"u", State::GameStart, 0, 1},   {"U", State::GameStart, 0, 1}, {"d", State::GameStart, 1, 1},
      {"D", State::GameStart, 1, 1},   {"l", State::Shutdown, 0, 65}, {"L", State::Shutdown, 0, 65},
      {"Esc", State::Shutdown, 0, 65}, {"x", State::MenuFrame, 0, 1}, {"Left", State::MenuFrame, 0, 1},
      {"p", State::MenuFrame, 0, 1},
  };
  for (const auto& c : cases) {
    G.DemoMode = 0;
    G.MenuStartTime = host::SecondsTimer();
    QueueKey(c.key);
    const int flips = Machine().FramesWritten();
    const int64_t before = Machine().Retraces();
    EXPECT_EQ(MenuFrame(), c.next) << c.key;
    EXPECT_EQ(G.DemoMode, c.demo) << c.key;
    EXPECT_EQ(Machine().FramesWritten(), flips + 1) << c.key;
    EXPECT_EQ(Machine().Retraces() - before, c.retraces) << c.key;
  }
}

TEST_F(MenuFrameTest, TheDemoStartsOnlyOnceMoreThan30SecondsAreIdle) {
  const struct {
    double idleBefore;  // seconds since MenuStartTime before the frame's one retrace
    State next;
    int16_t demo;
  } cases[] = {{29.9, State::MenuFrame, 0}, {30.1, State::GameStart, 1}, {0, State::MenuFrame, 0}};
  for (const auto& c : cases) {
    G.DemoMode = 0;
    G.MenuStartTime = static_cast<float>(static_cast<double>(host::SecondsTimer()) - c.idleBefore);
    EXPECT_EQ(MenuFrame(), c.next) << c.idleBefore;
    EXPECT_EQ(G.DemoMode, c.demo) << c.idleBefore;
  }
}

TEST_F(GameTest, ThePlayersKeysInAFrame) {
  const struct {
    const char* key;
    int16_t lane, paused;
    int16_t laneAfter, pausedAfter;
    State next;
  } cases[] = {
      {"Left", 2, 0, 1, 0, State::PlayFrame},    {"Left", 0, 0, 0, 0, State::PlayFrame},
      {"Right", 1, 0, 2, 0, State::PlayFrame},   {"Right", 3, 0, 3, 0, State::PlayFrame},
      {"Right", 1, -1, 1, -1, State::PlayFrame}, {"p", 1, 0, 1, -1, State::PlayFrame},
      {"P", 1, -1, 1, 0, State::PlayFrame},      {"Down", 1, 0, 1, 0, State::PlayFrame},
      {"Esc", 1, -1, 1, -1, State::GameEnd},     {"u", 1, 0, 1, 0, State::PlayFrame},
  };
  for (const auto& c : cases) {
    G.DemoMode = 0;
    G.Score = 3;
    G.Level = 1;
    G.ElfLane = c.lane;
    G.Paused = c.paused;
    QueueKey(c.key);
    EXPECT_EQ(PlayFrame(), c.next) << c.key;
    EXPECT_EQ(G.ElfLane, c.laneAfter) << c.key;
    EXPECT_EQ(G.Paused, c.pausedAfter) << c.key;
  }
}

// The machine is told while the game is paused, so that a window's title can say so.
TEST_F(GameTest, APauseIsShownAsTheMachinesStatusUntilItOrTheGameEnds) {
  const struct {
    const char* key;
    const char* status;
    State next;
  } steps[] = {
      {"p", "paused", State::PlayFrame}, {"Left", "paused", State::PlayFrame}, {"P", "", State::PlayFrame},
      {"p", "paused", State::PlayFrame}, {"Esc", "", State::GameEnd},
  };
  G.DemoMode = 0;
  G.Score = 3;
  G.Level = 1;
  G.Paused = 0;
  for (const auto& step : steps) {
    QueueKey(step.key);
    EXPECT_EQ(PlayFrame(), step.next) << step.key;
    EXPECT_EQ(Machine().Status(), step.status) << step.key;
  }
}

// A window draws "Demo" over a demo and "Paused" over a paused game, and nothing once either
// ends; the machine is told, not the picture.
class MarkTest : public GameTest {
 protected:
  testpics::TempDir dir_;
  testsupport::WorkingDirectory inDir_{dir_.path()};
};

// The menu is said on entering it and again when the map its E shows closes.
TEST_F(MarkTest, TheMenuIsAnnouncedOnEntryAndAfterItsMap) {
  testpics::PutPlainPictureSet(dir_.path());
  Machine().Announce("");
  EXPECT_EQ(MenuEnter(), State::MenuFrame);
  EXPECT_EQ(Machine().Announcement(), "Menu");
  G.Record = 2;
  QueueKey("e");
  QueueKey("x");  // closes the map
  Machine().Announce("");
  EXPECT_EQ(MenuFrame(), State::MenuFrame);
  EXPECT_EQ(Machine().Announcement(), "Menu");
}

TEST_F(MarkTest, ADemoAndAPauseAreMarkedUntilTheyEnd) {
  testpics::PutPlainPictureSet(dir_.path());
  const struct {
    int demo;
    std::vector<std::pair<const char*, const char*>> keysAndMarks;  // after GameStart's mark
    const char* startMark;
  } games[] = {
      {1, {{"", "Demo"}, {"", "Demo"}, {"x", ""}}, "Demo"},
      {0, {{"p", "Paused"}, {"Left", "Paused"}, {"P", ""}, {"p", "Paused"}, {"Esc", ""}}, ""},
  };
  for (const auto& game : games) {
    SCOPED_TRACE(game.demo ? "demo" : "game");
    G.DemoMode = static_cast<int16_t>(game.demo);
    ASSERT_EQ(GameStart(), State::PlayFrame);
    EXPECT_EQ(Machine().Mark(), game.startMark);
    for (const auto& [key, mark] : game.keysAndMarks) {
      if (*key) QueueKey(key);
      PlayFrame();
      EXPECT_EQ(Machine().Mark(), mark) << key;
    }
  }
}

class TitleTest : public GameTest {
 protected:
  testpics::TempDir dir_;
  testsupport::WorkingDirectory inDir_{dir_.path()};
};

TEST_F(TitleTest, LeavesTheMenuPictureTheSpritesAndTheGreyRampOnScreen) {
  // The stand-ins' palette has no grey in it, so every entry the ramp misses shows.
  testpics::PutPlainPictureSet(dir_.path());
  const Segment scratch = FbAllocBlock(768);
  FbLoadPcxPalette(kPaletteFile, scratch, 0);
  EXPECT_EQ(Title(), State::MenuEnter);

  uint8_t shown[768];
  Machine().ReadColours(shown);
  for (int entry = 0; entry < 256; ++entry) {
    for (int c = 0; c < 3; ++c) {
      const int byte = 3 * entry + c;
      const int expected =
          entry >= 30 && entry <= 90 ? 60 - (entry - 30) : FbPeek(scratch, static_cast<uint16_t>(byte));
      ASSERT_EQ(FbPeek(kGamePaletteSegment, static_cast<uint16_t>(kGamePaletteOffset + byte)), expected)
          << "entry " << entry;
      ASSERT_EQ(shown[byte], expected) << "entry " << entry;
    }
  }
  for (int k = 0; k < kSprites; ++k) {
    const uint16_t w = FbPeekWord(G.SpriteSeg[k], 0), h = FbPeekWord(G.SpriteSeg[k], 2);
    EXPECT_EQ(static_cast<uint16_t>(w * h + 4), FbPcxSize(kSpriteFiles[k])) << kSpriteFiles[k];
  }
  // The menu picture's header sits in the buffer's last four bytes, its pixels from byte 0.
  EXPECT_EQ(FbPeekWord(FbBufferSegment(), 0xFFFC), 320);
  EXPECT_EQ(FbPeekWord(FbBufferSegment(), 0xFFFE), 200);
}

}  // namespace
