// The map screen on small synthetic maps: how many candidates each marker takes, the wait, the
// demo's skip and the bound on the search.
#include <algorithm>
#include <filesystem>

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
