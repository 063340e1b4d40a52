// The map screen on small synthetic maps: how many candidates each marker takes, the wait, the
// demo's skip and the bound on the search.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/art_contract.h"
#include "game/globals.h"
#include "game/map.h"
#include "host/keys_clock.h"
#include "host/program_end.h"
#include "host/random.h"
#include "tests/game/game_fixture.h"
#include "tests/game/pcx_files.h"
#include "tests/support/temp_folder.h"

namespace {

class MapTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    testpics::WriteSolidPcx("valikko.pcx", 320, 200, 11);
  }
  // White (255) where `white` says, 0 elsewhere.
  template <typename F>
  void WriteMap(F white) {
    std::vector<uint8_t> pixels(64000);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) pixels[y * 320 + x] = white(x, y) ? 255 : 0;
    testpics::WritePcx("kartta.pcx", 320, 200, pixels);
  }
  // Random values ShowMap took: found by replaying the generator from the same seed.
  // Three values in a row, so that a value met twice by chance does not mislead.
  static long RandomsTaken(double seed) {
    const float next[3] = {host::Random(), host::Random(), host::Random()};
    host::SeedRandom(seed);
    float window[3] = {host::Random(), host::Random(), host::Random()};
    for (long n = 0; n < 10000000; ++n) {
      if (window[0] == next[0] && window[1] == next[1] && window[2] == next[2]) return n;
      window[0] = window[1];
      window[1] = window[2];
      window[2] = host::Random();
    }
    return -1;
  }

  testpics::TempDir dir_;
  testsupport::WorkingDirectory inDir_{dir_.path()};
};

TEST_F(MapTest, OnAWhiteBandEachMarkerTakesItsFirstCandidate) {
  WriteMap([](int, int) { return true; });
  const struct {
    int16_t count;
    long randoms;
    int flips, retraces;
  } cases[] = {{0, 0, 2, 256}, {-3, 0, 2, 256}, {5, 10, 7, 256 + 25}};
  for (const auto& c : cases) {
    host::SeedRandom(3);
    QueueKey("u");
    const int flips = Machine().FramesWritten();
    const int64_t retraces = Machine().Retraces();
    ShowMap(c.count);
    EXPECT_EQ(RandomsTaken(3), c.randoms) << "count " << c.count;
    EXPECT_EQ(Machine().FramesWritten() - flips, c.flips) << "count " << c.count;
    EXPECT_EQ(Machine().Retraces() - retraces, c.retraces) << "count " << c.count;
    // The key that closed the map is still queued, and the menu picture is back.
    EXPECT_EQ(host::PollKey(), "u");
    EXPECT_EQ(Pixel(0, 0), 11);
    EXPECT_EQ(Pixel(319, 199), 11);
  }
}

TEST_F(MapTest, WithNeighboursNeverWhiteEachMarkerTakesThe12thWhiteCandidate) {
  auto white = [](int x, int y) { return x % 8 == 0 && y % 8 == 0; };
  WriteMap(white);
  host::SeedRandom(11);
  QueueKey("Esc");
  ShowMap(2);
  const float next = host::Random();
  // Replay: pairs (x, y) until two markers' worth of 12 white candidates.
  host::SeedRandom(11);
  int whites = 0;
  while (whites < 24) {
    const int x = static_cast<int>(host::Random() * 80.0) + 120;
    const int y = static_cast<int>(host::Random() * 200.0);
    whites += white(x, y);
  }
  EXPECT_EQ(host::Random(), next);
}

TEST_F(MapTest, ADemoShowsNoMapAndWaitsForNoKey) {
  WriteMap([](int, int) { return true; });
  G.DemoMode = 1;
  host::SeedRandom(5);
  const int flips = Machine().FramesWritten();
  ShowMap(40);  // no key is queued: a wait would end the headless run
  EXPECT_EQ(RandomsTaken(5), 0);
  EXPECT_EQ(Machine().FramesWritten() - flips, 1);
  EXPECT_EQ(Pixel(160, 100), 11);
}

// The map says its count and the record for those who cannot see it; a demo's, never shown, says
// nothing.
TEST_F(MapTest, TheMapSaysItsCountAndTheRecord) {
  WriteMap([](int, int) { return true; });
  const struct {
    int16_t demo, count, record;
    const char* said;
  } cases[] = {{0, 0, 0, "0 gifts delivered; the record is 0"},
               {0, 1, 7, "1 gift delivered; the record is 7"},
               {0, 12, 12, "12 gifts delivered; the record is 12"},
               {1, 12, 12, "before"}};
  for (const auto& c : cases) {
    Machine().Announce("before");
    G.DemoMode = c.demo;
    G.Record = c.record;
    if (c.demo == 0) QueueKey("u");
    ShowMap(c.count);
    EXPECT_EQ(Machine().Announcement(), c.said) << "count " << c.count;
    if (c.demo == 0) { EXPECT_EQ(host::PollKey(), "u"); }
  }
}

TEST_F(MapTest, WithoutWhiteTheSearchGivesUpAndGoesOnToTheWait) {
  WriteMap([](int, int) { return false; });
  host::SeedRandom(2);
  QueueKey("l");
  const int flips = Machine().FramesWritten();
  ShowMap(3);
  // One marker's bounded search, then no more markers.
  EXPECT_EQ(RandomsTaken(2), 2L * kMaxMarkerDraws);
  EXPECT_EQ(Machine().FramesWritten() - flips, 2);
  EXPECT_EQ(host::PollKey(), "l");
}

// The map's land runs under its frame, as on the game's own map: white everywhere but the
// frame's two lines at rows 1 and 3 and their mirror at the bottom. Spots are accepted under the
// frame, yet what the screen shows keeps the frame clear, and the count is written in the
// digits of the built font. On a map whose only land lies in the rows of the count, not far
// from it, writing the count leaves the markers beside it as they are.
TEST_F(MapTest, MarkersAreShownInsideTheFrameAndTheCountIsWritten) {
  std::ifstream fontFile(std::string(GR_BINARY_DIR) + "/pictures/font8x8.fnt", std::ios::binary);
  const std::vector<uint8_t> font{std::istreambuf_iterator<char>(fontFile), {}};
  ASSERT_EQ(font.size(), 1792u) << "the built font is needed";
  const auto underFrame = [](int, int y) { return y != 1 && y != 3 && y != 196 && y != 198; };
  const auto besideCount = [](int x, int y) { return x < 150 && y >= kMapCountTop && y < kMapCountTop + 9; };
  const struct {
    const char* map;
    bool (*white)(int x, int y);
    int16_t count;
  } cases[] = {{"under the frame", underFrame, 0},
               {"under the frame", underFrame, 7},
               {"under the frame", underFrame, 107},
               {"beside the count", besideCount, 12}};
  const auto inCountRows = [](int y) { return y >= kMapCountTop && y < kMapCountTop + 9; };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.map) + ", " + std::to_string(c.count));
    // The screen as the map's wait for a key ends, taken as the key that ends it comes in.
    std::vector<uint8_t> shown(320 * 200);
    bool taken = false;
    platform::HostOptions options;
    options.headless = true;
    FbResetProgram(options);
    platform::ScriptedKey key;
    ASSERT_TRUE(platform::KeyFromName("x", &key));
    key.retrace = 100000;
    StartOn(std::make_unique<platform::HeadlessMachine>(
        options, std::vector<platform::ScriptedKey>{key}, [&](int64_t, const platform::InputEvent& event) {
          if (taken || event.kind != platform::InputEvent::Kind::kTyped) return;
          taken = true;
          std::copy(platform::Current().Frame(), platform::Current().Frame() + shown.size(), shown.begin());
        }));
    // A 7 x 7 small gift, so that a marker at a spot in the top or bottom four rows reaches the frame.
    G.SpriteSeg[kSmallGiftSprite] = MakeBlock(7, 7, kSmallGiftColour);
    WriteMap(c.white);
    host::SeedRandom(8);
    ShowMap(c.count);
    ASSERT_TRUE(taken);
    int outside = 0, markers = 0, besideTheCount = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = kMarkerBandLeft - 4; x <= kMarkerBandRight + 4; ++x) {
        const bool marker = shown[y * 320 + x] == kSmallGiftColour;
        markers += marker;
        besideTheCount += marker && inCountRows(y);
        outside += marker && (y < kMapFrameWidth || y >= 200 - kMapFrameWidth);
      }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(markers > 0, c.count > 0);
    if (c.white == +besideCount) { EXPECT_GT(besideTheCount, 0); }
    // The digits of the count, one 8 x 8 cell each, in the count's colour, and nothing after.
    const std::string digits = std::to_string(c.count);
    int wrong = 0;
    for (size_t i = 0; i < digits.size() + 1; ++i)
      for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
          const int x = kMapCountLeft + 8 * static_cast<int>(i) + column, y = kMapCountTop + row;
          const bool set = i < digits.size() && (font[(digits[i] - 32) * 8 + row] & (0x80 >> column)) != 0;
          wrong += (shown[y * 320 + x] == kMapCountColour) != set;
        }
    EXPECT_EQ(wrong, 0) << "pixels of the count not as the font draws " << digits;
  }
}

TEST_F(MapTest, AMissingMapEndsInTextModeNamingFileAndFolder) {
  std::filesystem::remove("kartta.pcx");
  ::testing::internal::CaptureStderr();
  try {
    ShowMap(1);
    FAIL() << "ShowMap returned";
  } catch (const host::ProgramEnd& end) { EXPECT_EQ(end.status, platform::kExitStartFailure); }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("kartta.pcx"), std::string::npos) << err;
  EXPECT_NE(err.find(std::filesystem::current_path().string()), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(Machine().Mode(), 3);
  EXPECT_EQ(FbStatus(), 0);  // the library is closed
}

}  // namespace
