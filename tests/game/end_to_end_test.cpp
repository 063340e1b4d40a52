// The whole program driven headless by key scripts, from start-up to its exit.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "game/keys_help.h"
#include "game/run_game.h"
#include "platform/command_line/options.h"
#include "tests/game/pcx_files.h"
#include "tests/game/run_helpers.h"
#include "tests/support/run_program.h"
#include "tests/support/trace_shows.h"

namespace {

using e2e::Field;
using e2e::Number;

const std::string kEscText = "\"\\u001b\"";

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { testpics::PutPictureSet(dir_.path()); }
  std::vector<uint8_t> RecordBytes() const { return testpics::ReadBytes(dir_ / "enkka.dat"); }
  e2e::RunResult Run(const std::string& keys, const std::string& startTime = "") {
    return e2e::RunInProcess(dir_, {keys, startTime, {}});
  }
  testpics::TempDir dir_;
};

int CountLines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

TEST_F(EndToEnd, EscapeDuringTheTitleEndsTheProgramAtTheFirstMenuFrame) {
  const e2e::RunResult r = Run("100 Esc\n");
  EXPECT_EQ(r.status, platform::kExitOk) << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(r.trace.size(), 1u);
  EXPECT_EQ(Field(r.trace[0], "state"), "\"MenuFrame\"");
  EXPECT_EQ(Field(r.trace[0], "key"), kEscText);
  // The title's two seconds are cut short: the menu comes two fades after the key, and the
  // line is written after the fade that leaves the menu.
  EXPECT_EQ(Number(r.trace[0], "retrace"), 2 * 64 + 2 * 64 + 1 + 64);
  // First run: the record file is made and holds exactly two bytes.
  EXPECT_EQ(RecordBytes(), (std::vector<uint8_t>{0, 0}));
}

TEST_F(EndToEnd, AKeyThatEndsTheTitleStartsAGameFromTheMenu) {
  const e2e::RunResult r = Run("50 u\n900 Esc\n1000 l\n");
  EXPECT_EQ(r.status, platform::kExitOk) << r.err;
  ASSERT_GE(r.trace.size(), 3u);
  EXPECT_EQ(Field(r.trace[0], "key"), "\"U\"");
  EXPECT_EQ(Field(r.trace[1], "state"), "\"PlayFrame\"");
  // The game ends on Escape after the frame is shown; the key closing the map leaves the menu.
  const std::string& last = r.trace.back();
  EXPECT_EQ(Field(last, "state"), "\"MenuFrame\"");
  EXPECT_EQ(Field(last, "key"), "\"L\"");
  const std::string& escape = r.trace[r.trace.size() - 2];
  EXPECT_EQ(Field(escape, "state"), "\"PlayFrame\"");
  EXPECT_EQ(Field(escape, "key"), kEscText);
  EXPECT_EQ(Number(escape, "level"), 1);
  EXPECT_EQ(Number(escape, "score"), 3);
}

TEST_F(EndToEnd, TheKeyClosingTheRecordMapActsInTheMenu) {
  testpics::WriteBytes(dir_ / "enkka.dat", {0x03, 0x00});
  const e2e::RunResult r = Run("500 e\n800 u\n900 Esc\n1100 Esc\n1200 Esc\n");
  EXPECT_EQ(r.status, platform::kExitOk) << r.err;
  size_t e = 0;
  while (e < r.trace.size() && Field(r.trace[e], "key") != "\"E\"") ++e;
  ASSERT_LT(e + 2, r.trace.size());
  EXPECT_EQ(Number(r.trace[e], "record"), 3);
  // Three markers at 5 retraces each, the wait for the key, then the menu reads it.
  EXPECT_EQ(Field(r.trace[e + 1], "state"), "\"MenuFrame\"");
  EXPECT_EQ(Field(r.trace[e + 1], "key"), "\"U\"");
  EXPECT_EQ(Field(r.trace[e + 2], "state"), "\"PlayFrame\"");
  // A game of 0 deliveries leaves a record of 3 alone.
  EXPECT_EQ(RecordBytes(), (std::vector<uint8_t>{0x03, 0x00}));
}

// The time of day the headless clock shows at `retrace`, as the game's timer reads it.
float TimerAt(const std::string& start, long long retrace) {
  int h = 0, m = 0, s = 0, hs = 0;
  std::sscanf(start.c_str(), "%d:%d:%d.%d", &h, &m, &s, &hs);
  const long long startHundredths = ((h * 60LL + m) * 60 + s) * 100 + hs;
  const long long hundredths = (startHundredths + retrace * 1000 * 100 / 70086) % 8640000;
  return static_cast<float>(hundredths / 100.0);
}

double Idle(float now, float since) {
  double d = static_cast<double>(now) - since;
  return d < 0 ? d + 86400 : d;
}

class IdleDemo : public EndToEnd, public ::testing::WithParamInterface<const char*> {};

TEST_P(IdleDemo, StartsInTheFirstFrameMoreThan30SecondsIdleAndAKeyEndsIt) {
  const std::string start = GetParam();
  // A key that is not "E" does not restart the idle time.
  const e2e::RunResult r = Run("600 a\n3000 x\n3500 Esc\n", start);
  EXPECT_EQ(r.status, platform::kExitOk) << r.err;
  ASSERT_FALSE(r.trace.empty());
  // The idle time starts just before the first menu frame, one retrace before its line.
  const float since = TimerAt(start, Number(r.trace[0], "retrace") - 1);
  size_t d = 0;
  while (d < r.trace.size() && Number(r.trace[d], "demo") == 0) ++d;
  ASSERT_LT(d + 1, r.trace.size());
  const std::string& leaving = r.trace[d];
  EXPECT_EQ(Field(leaving, "state"), "\"MenuFrame\"");
  EXPECT_EQ(Field(leaving, "key"), "\"\"");
  const long long rd = Number(leaving, "retrace");
  EXPECT_GT(Idle(TimerAt(start, rd), since), 30);
  EXPECT_LE(Idle(TimerAt(start, rd - 1), since), 30);
  EXPECT_EQ(Field(r.trace[d + 1], "state"), "\"PlayFrame\"");
  EXPECT_EQ(Number(r.trace[d + 1], "demo"), 1);
  // The key ends the demo in its frame; no map follows, only the fades back to the menu.
  size_t k = d + 1;
  while (k < r.trace.size() && Field(r.trace[k], "key") != "\"x\"") ++k;
  ASSERT_LT(k + 1, r.trace.size());
  EXPECT_EQ(Field(r.trace[k], "state"), "\"PlayFrame\"");
  EXPECT_EQ(Field(r.trace[k + 1], "state"), "\"MenuFrame\"");
  EXPECT_EQ(Number(r.trace[k + 1], "demo"), 0);
  EXPECT_LE(Number(r.trace[k + 1], "retrace") - Number(r.trace[k], "retrace"), 2 * 64 + 1);
  EXPECT_EQ(Number(r.trace.back(), "record"), 0);
}

INSTANTIATE_TEST_SUITE_P(StartTimes, IdleDemo, ::testing::Values("12:00:00.00", "23:59:40.50"));

TEST_F(EndToEnd, ADemoLeftAloneEndsAfterFiveMinutesAndTheIdleMenuStartsTheNext) {
  const e2e::RunResult r = e2e::RunInProcess(dir_, {"450 d\n", "", {"--max-retraces", "24600"}});
  EXPECT_EQ(r.status, platform::kExitRunLimit) << r.err;
  size_t first = 0;
  while (first < r.trace.size() && Field(r.trace[first], "state") != "\"PlayFrame\"") ++first;
  size_t end = first;
  while (end < r.trace.size() && Field(r.trace[end], "state") == "\"PlayFrame\"") ++end;
  ASSERT_LT(end, r.trace.size()) << "the demo never ended";
  // 21,026 frames are shown, one a retrace; the next one ends the demo as a key would, unshown.
  EXPECT_EQ(end - first, 21026u + 1);
  const std::string& lastShown = r.trace[end - 2];
  const std::string& ending = r.trace[end - 1];
  EXPECT_EQ(Number(lastShown, "retrace") - Number(r.trace[first], "retrace"), 21025);
  EXPECT_EQ(Number(ending, "retrace"), Number(lastShown, "retrace"));
  EXPECT_EQ(Field(ending, "key"), "\"\"");
  EXPECT_EQ(Number(ending, "demo"), 1);
  EXPECT_GT(Number(ending, "delivered"), 0);
  const std::string& menu = r.trace[end];
  EXPECT_EQ(Number(menu, "demo"), 0);
  EXPECT_LE(Number(menu, "retrace") - Number(ending, "retrace"), 2 * 64 + 1);
  EXPECT_EQ(Number(menu, "record"), 0);
  // The menu's idle time runs again from there, and starts the next demo.
  size_t next = end;
  while (next < r.trace.size() && Field(r.trace[next], "state") == "\"MenuFrame\"") ++next;
  ASSERT_LT(next, r.trace.size());
  EXPECT_EQ(Number(r.trace[next], "demo"), 1);
  const double idle =
      static_cast<double>(Number(r.trace[next], "retrace") - Number(menu, "retrace")) / 70.086;
  EXPECT_GT(idle, 30 + 2 * 64 / 70.086 - 1);
  EXPECT_LT(idle, 30 + 2 * 64 / 70.086 + 1);
}

TEST_F(EndToEnd, KeysFromTheEndOfAGameDoNotCloseItsMap) {
  const struct {
    const char* what;
    std::string keys;  // after "50 u" (the game) and the Escape at 600 that ends it
    long long menuFrom;
    const char* menuKey;
  } cases[] = {
      {"arrows in the last frame", "600 Left\n600 Right\n2000 x\n", 2000, "\"X\""},
      {"a key once the game has ended", "640 x\n", 600 + 2 * 64, "\"X\""},
      {"a key as the map comes up", "700 x\n", 600 + 2 * 64, "\"X\""},
  };
  for (const auto& c : cases) {
    const e2e::RunResult r = Run("50 u\n600 Esc\n" + c.keys + "2500 Esc\n3000 Esc\n");
    EXPECT_EQ(r.status, platform::kExitOk) << c.what << ": " << r.err;
    size_t end = 0;
    while (end < r.trace.size() && Field(r.trace[end], "key") != kEscText) ++end;
    ASSERT_LT(end + 1, r.trace.size()) << c.what;
    ASSERT_EQ(Field(r.trace[end], "state"), "\"PlayFrame\"") << c.what;
    // The first menu frame after the map: the key that closed the map is the one it reads.
    const std::string& menu = r.trace[end + 1];
    EXPECT_EQ(Field(menu, "state"), "\"MenuFrame\"") << c.what;
    EXPECT_GE(Number(menu, "retrace"), c.menuFrom) << c.what;
    EXPECT_EQ(Field(menu, "key"), c.menuKey) << c.what;
  }
}

// The fields that a game played by the player shares with a demo that moved the elf alike.
std::string SharedState(const std::string& line) {
  std::string s;
  for (const char* f : {"retrace", "score", "delivered", "level", "lane", "paused", "cursor", "gifts"})
    s += Field(line, f) + "|";
  return s;
}

TEST_F(EndToEnd, AGameWithArrowsAndPauseBeatsTheRecordAndSavesIt) {
  // A demo shows how to play: its lane changes become the player's arrow keys.
  const e2e::RunResult demo = Run("450 d\n6000 Space\n6200 Esc\n");
  ASSERT_EQ(demo.status, platform::kExitOk) << demo.err;
  std::vector<std::string> frames;
  for (const std::string& line : demo.trace)
    if (Field(line, "state") == "\"PlayFrame\"") frames.push_back(line);
  ASSERT_GT(frames.size(), 100u);
  const std::string& lastDemo = frames.back();
  const long long delivered = Number(lastDemo, "delivered");
  ASSERT_GT(delivered, 0) << "the pilot should deliver gifts";

  std::string keys = "450 u\n";
  long long lane = 0;
  for (const std::string& f : frames) {
    const long long now = Number(f, "lane");
    // A key queued one retrace before a frame is the key that frame reads.
    if (now != lane) keys += std::to_string(Number(f, "retrace") - 1) + (now > lane ? " Right\n" : " Left\n");
    lane = now;
  }
  // Where the demo ended, the player pauses, tries an arrow while paused, resumes and leaves.
  // The frame a key ended the demo in was not shown: its line has the clock of the one before,
  // the clock at which that frame read the key.
  const long long end = Number(lastDemo, "retrace");
  keys += std::to_string(end) + " P\n";
  keys += std::to_string(end + 1) + (lane == 0 ? " Right\n" : " Left\n");
  keys += std::to_string(end + 2) + " p\n";
  keys += std::to_string(end + 3) + " Esc\n";
  keys += std::to_string(end + 400) + " Esc\n" + std::to_string(end + 600) + " Esc\n";

  const struct {
    int16_t before, after;
  } records[] = {{-5, static_cast<int16_t>(delivered)},
                 {static_cast<int16_t>(delivered - 1), static_cast<int16_t>(delivered)},
                 {static_cast<int16_t>(delivered), static_cast<int16_t>(delivered)},
                 {static_cast<int16_t>(delivered + 1), static_cast<int16_t>(delivered + 1)}};
  for (const auto& rec : records) {
    const auto lo = static_cast<uint8_t>(rec.before & 0xFF),
               hi = static_cast<uint8_t>((rec.before >> 8) & 0xFF);
    testpics::WriteBytes(dir_ / "enkka.dat", {lo, hi});
    const e2e::RunResult play = Run(keys);
    ASSERT_EQ(play.status, platform::kExitOk) << play.err;
    std::vector<std::string> played;
    for (const std::string& line : play.trace)
      if (Field(line, "state") == "\"PlayFrame\"") played.push_back(line);
    ASSERT_EQ(played.size(), frames.size() + 3);
    for (size_t i = 0; i + 1 < frames.size(); ++i)
      ASSERT_EQ(SharedState(played[i]), SharedState(frames[i])) << "frame " << i;
    // The frame the demo ended in is the one the player paused in: it was moved, then paused.
    const std::string& paused = played[frames.size() - 1];
    EXPECT_EQ(Field(paused, "gifts"), Field(lastDemo, "gifts"));
    EXPECT_EQ(Number(paused, "paused"), -1);
    const std::string& arrow = played[frames.size()];
    EXPECT_EQ(Field(arrow, "gifts"), Field(paused, "gifts"));
    EXPECT_EQ(Number(arrow, "lane"), lane);
    const std::string& resumed = played[frames.size() + 1];
    EXPECT_EQ(Number(resumed, "paused"), 0);
    EXPECT_EQ(Field(resumed, "gifts"), Field(paused, "gifts"));
    const std::string& escape = played.back();
    EXPECT_EQ(Field(escape, "key"), kEscText);
    EXPECT_NE(Field(escape, "gifts"), Field(paused, "gifts"));
    EXPECT_EQ(Number(escape, "delivered"), delivered);
    EXPECT_EQ(Number(play.trace.back(), "record"), rec.after);
    const auto alo = static_cast<uint8_t>(rec.after & 0xFF),
               ahi = static_cast<uint8_t>((rec.after >> 8) & 0xFF);
    EXPECT_EQ(RecordBytes(), (std::vector<uint8_t>{alo, ahi})) << "record before " << rec.before;
  }
}

TEST_F(EndToEnd, AMissingOrForeignPictureEndsAtOnceAndKeepsTheRecordFile) {
  const struct {
    const char* file;
    std::vector<uint8_t> content;  // empty: the file is removed
  } cases[] = {{"peli.pcx", {}},
               {"lakki.pcx", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'c', 'x'}},
               {"ab.pcx", {0x0A, 0x05, 0x01}},
               {"kartta.pcx", {0x0A, 0x05, 0x01, 0x04, 0, 0, 0, 0, 0, 0, 0, 0}}};
  for (const auto& c : cases) {
    testpics::PutPictureSet(dir_.path());
    if (c.content.empty())
      std::filesystem::remove(dir_ / c.file);
    else
      testpics::WriteBytes(dir_ / c.file, c.content);
    testpics::WriteBytes(dir_ / "enkka.dat", {0x2C, 0x01, 0x77});
    const e2e::RunResult r = Run("10 u\n");
    EXPECT_EQ(r.status, platform::kExitStartFailure) << c.file;
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(dir_.path()), std::string::npos) << r.err;
    EXPECT_TRUE(r.trace.empty()) << c.file;
    EXPECT_EQ(RecordBytes(), (std::vector<uint8_t>{0x2C, 0x01, 0x77})) << c.file;
  }
}

// The first `keep` bytes of a file.
void CutShort(const std::string& path, size_t keep) {
  std::vector<uint8_t> bytes = testpics::ReadBytes(path);
  bytes.resize(keep);
  testpics::WriteBytes(path, bytes);
}

TEST_F(EndToEnd, ADamagedPictureIsRefusedBeforeTheTitleWithWhatIsWrong) {
  const struct {
    const char* file;
    void (*damage)(const std::string& path);
    const char* says;
  } cases[] = {
      // A solid picture is runs of 63 pixels, two bytes each, after the 128-byte header.
      {"peli.pcx",
       [](const std::string& p) { testpics::WriteSolidPcx(p, 320, 200, 12), CutShort(p, 128 + 2 * 10); },
       "ends after 630 of 64,000 pixels"},
      {"lahja2.pcx",
       [](const std::string& p) { testpics::WriteSolidPcx(p, 16, 16, 2), CutShort(p, 128 + 2 * 2); },
       "ends after 126 of 256 pixels"},
      {"lahja3.pcx", [](const std::string& p) { testpics::WritePcx(p, 0, 0, {}); },
       "is 65536 \u00d7 65536, 4,294,967,296 pixels; a picture can have at most 65,535"},
      {"alku.pcx",
       [](const std::string& p) {
         testpics::WritePcx(p, 1000, 1000, {1, 2, 3});
       },
       "is 1000 \u00d7 1000; a full-screen picture must be 320 \u00d7 200"},
      {"tonttu.pcx",
       [](const std::string& p) {
         testpics::WritePcx(p, 65535, 2, {1, 2, 3});
       },
       "is 65535 \u00d7 2, 131,070 pixels; a picture can have at most 65,535"},
      {"lakki.pcx", [](const std::string& p) { testpics::WriteSolidPcx(p, 4, 16383, 7); },
       "is 4 \u00d7 16383, 65,532 pixels; a sprite can have at most 65,531"},
      {"kartta.pcx", [](const std::string& p) { testpics::WriteSolidPcx(p, 320, 205, 255); },
       "is 320 \u00d7 205; a full-screen picture must be 320 \u00d7 200"},
  };
  for (const auto& c : cases) {
    testpics::PutPictureSet(dir_.path());
    c.damage(dir_ / c.file);
    const e2e::RunResult r = Run("10 u\n");
    EXPECT_EQ(r.status, platform::kExitStartFailure) << c.file;
    EXPECT_EQ(r.err,
              "giftrelay: picture " + std::string(c.file) + " in " + dir_.path() + " " + c.says + "\n");
    EXPECT_TRUE(r.trace.empty()) << c.file;
    EXPECT_FALSE(testpics::Exists(dir_ / "enkka.dat")) << c.file;
  }
}

TEST_F(EndToEnd, SpritesOfAnySizeABlockHoldsAndAPaletteFileWithoutPixelsAreTaken) {
  const struct {
    const char* file;
    int width, height;
    bool pixels;
  } cases[] = {{"plahja.pcx", 1, 1, true},
               {"lahja1.pcx", 131, 500, true},
               {"lakki.pcx", 65531, 1, true},
               {"ab.pcx", 320, 200, false}};
  for (const auto& c : cases) {
    testpics::PutPictureSet(dir_.path());
    if (c.pixels)
      testpics::WriteSolidPcx(dir_ / c.file, c.width, c.height, 3);
    else
      testpics::WritePcx(dir_ / c.file, c.width, c.height, {});
    const e2e::RunResult r = Run("100 Esc\n");
    EXPECT_EQ(r.status, platform::kExitOk) << c.file << ": " << r.err;
    EXPECT_EQ(r.trace.size(), 1u) << c.file;
  }
}

TEST_F(EndToEnd, ATraceOrScreenshotNotWrittenWholeIsAFailureAndTheRecordIsStillKept) {
  const struct {
    std::vector<std::string> args;
    const char* keys;
    const char* names;
    int status;
  } cases[] = {
      {{"--trace", "/dev/full"}, "100 Esc\n", "/dev/full", kExitNotWritten},
      {{"--screenshot", "300:/dev/full"}, "100 Esc\n", "/dev/full", kExitNotWritten},
      {{"--screenshot", "300:no-such-folder/shot.png"},
       "100 Esc\n",
       "no-such-folder/shot.png",
       kExitNotWritten},
      // A run that fails for its own reason keeps that reason's status.
      {{"--trace", "/dev/full", "--max-retraces", "1000"}, "", "/dev/full", platform::kExitRunLimit},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir_ / "enkka.dat");
    const e2e::RunResult r = e2e::RunInProcess(dir_, {c.keys, "", c.args});
    EXPECT_EQ(r.status, c.status) << c.names << ": " << r.err;
    EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    if (c.status == kExitNotWritten) {
      EXPECT_EQ(CountLines(r.err), 1) << r.err;
      EXPECT_EQ(RecordBytes(), (std::vector<uint8_t>{0, 0})) << c.names;
    }
  }
}

TEST_F(EndToEnd, AFailedStartLeavesNoRecordFileBehind) {
  std::filesystem::remove(dir_ / "peli.pcx");
  const e2e::RunResult r = Run("10 u\n");
  EXPECT_EQ(r.status, platform::kExitStartFailure) << r.err;
  EXPECT_FALSE(testpics::Exists(dir_ / "enkka.dat"));
}

TEST_F(EndToEnd, AnUnwritableRecordIsReportedOnceAndTheGameRunsOn) {
  std::filesystem::create_directory(dir_ / "enkka.dat");
  const e2e::RunResult r = Run("450 u\n600 Esc\n800 e\n900 Esc\n1000 Esc\n");
  EXPECT_EQ(r.status, platform::kExitOk) << r.err;
  EXPECT_EQ(CountLines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("will not be kept"), std::string::npos) << r.err;
  EXPECT_EQ(Number(r.trace.back(), "record"), 0);
}

// As a separate program: exit statuses and what a failed start leaves behind.
class Program : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    if (!std::filesystem::exists(e2e::ProgramPath())) GTEST_SKIP() << "giftrelay is not built";
  }
};

TEST_F(Program, ExitStatuses) {
  testpics::WriteBytes(dir_ / "keys.txt", {'9', '9', ' ', 'E', 's', 'c', '\n'});
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"--help"}, platform::kExitOk},
      {{"--version"}, platform::kExitOk},
      {{"--headless", "--bogus"}, platform::kExitUsage},
      {{"--headless", "extra"}, platform::kExitUsage},
      {{"--headless", "--max-retraces", "0"}, platform::kExitUsage},
      {{"--headless", "--keys", "keys.txt"}, platform::kExitOk},
      {{"--headless", "--max-retraces", "50"}, platform::kExitRunLimit},
      {{"--headless", "-C", "no-such-folder"}, platform::kExitStartFailure},
  };
  for (const auto& c : cases) {
    const e2e::RunResult r = e2e::RunProgram(dir_, c.args);
    EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.err;
  }
}

// Each mistake on the command line or in a key script is one short line and the status the
// README's table gives it: 2 for the command line, 1 for a key script that cannot be used.
TEST_F(Program, MistakesAreOneShortLineWithTheirStatus) {
  const std::string huge(200000, 'x');
  const std::string longKey = "12 \x01" + huge + "\n";
  testpics::WriteBytes(dir_ / "long.txt", std::vector<uint8_t>(longKey.begin(), longKey.end()));
  testpics::WriteBytes(dir_ / "keys.txt", {'9', '9', ' ', 'E', 's', 'c', '\n'});
  const struct {
    std::vector<std::string> args;
    int status;
    std::string says;
  } cases[] = {
      {{"--version", "extra"}, platform::kExitUsage, "giftrelay: --version: unexpected argument 'extra'"},
      {{"--keys", "keys.txt"}, platform::kExitUsage, "giftrelay: --keys: works only with --headless"},
      {{"--headless", "--keys", "long.txt"},
       platform::kExitStartFailure,
       "long.txt:1: unknown key '\\x01" + huge.substr(0, 59) + "...' (200001 bytes)"},
      {{"--headless", "--keys", "missing.txt"}, platform::kExitStartFailure, "missing.txt: cannot read"},
      // One argument may be at most 128 KB long.
      {{"--headless", "--scale", huge.substr(0, 100000)},
       platform::kExitUsage,
       "--scale: expected a whole number"},
      {{"--headless", "--" + huge.substr(0, 100000)}, platform::kExitUsage, "unknown option '--xxx"},
  };
  for (const auto& c : cases) {
    const e2e::RunResult r = e2e::RunProgram(dir_, c.args);
    const std::string first = r.err.substr(0, r.err.find('\n'));
    EXPECT_EQ(r.status, c.status) << c.args.front() << ": " << first.substr(0, 200);
    EXPECT_NE(first.find(c.says), std::string::npos) << first.substr(0, 200);
    EXPECT_LT(r.err.size(), 200u) << c.args.front();
  }
}

// --help lists the game's keys after the options, row for row as the README's table of keys.
TEST_F(Program, HelpListsTheKeysAsTheReadmeDoes) {
  const testsupport::ProgramResult run =
      testsupport::RunProgram(testsupport::ProgramCall(e2e::ProgramPath(), {"--help"}));
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string& help = run.out;
  const size_t keys = help.find(GameKeysHelp());
  ASSERT_NE(keys, std::string::npos) << help;
  EXPECT_LT(help.find("--headless"), keys);

  std::ifstream readme(std::string(GR_SOURCE_DIR) + "/README.md");
  std::string line;
  bool inKeys = false;
  int rows = 0;
  while (std::getline(readme, line)) {
    if (line.rfind("### ", 0) == 0) inKeys = line == "### Keys";
    if (!inKeys || line.rfind("| ", 0) != 0 || line.find("---") != std::string::npos ||
        line == "| where | key | does |")
      continue;
    // "| where | `K` `L` | does |": the help line has the same three columns, without the quotes.
    std::vector<std::string> cells;
    for (size_t at = 1; at < line.size();) {
      size_t bar = line.find('|', at);
      if (bar == std::string::npos) break;
      std::string cell = line.substr(at, bar - at);
      std::string plain;
      for (char c : cell) {
        if (c != '`') plain += c;
      }
      cells.push_back(plain.substr(1, plain.size() - 2));
      at = bar + 1;
    }
    ASSERT_EQ(cells.size(), 3u) << line;
    SCOPED_TRACE(line);
    bool found = false;
    std::istringstream lines(GameKeysHelp());
    for (std::string h; std::getline(lines, h);) {
      std::string where = "  " + cells[0] + " ";
      if (h.rfind(where, 0) != 0) continue;
      size_t key = h.find_first_not_of(' ', where.size());
      if (h.compare(key, cells[1].size(), cells[1]) != 0) continue;
      found = h.substr(h.find_first_not_of(' ', key + cells[1].size())) == cells[2];
      if (found) break;
    }
    EXPECT_TRUE(found) << GameKeysHelp();
    ++rows;
  }
  EXPECT_EQ(rows, 9);
}

TEST_F(Program, TooLittleMemoryFailsWithOneLineAndTouchesNoFile) {
  const e2e::RunResult r =
      e2e::RunProgram(dir_, {"--headless", "--dos-memory", "128", "--screenshot", "1:shot.png"});
  EXPECT_EQ(r.status, platform::kExitStartFailure);
  EXPECT_EQ(CountLines(r.err), 1) << r.err;
  EXPECT_FALSE(testpics::Exists(dir_ / "enkka.dat"));
  EXPECT_FALSE(testpics::Exists(dir_ / "shot.png"));  // no frame was ever waited for or shown
}

// The exit status, or -1 when the program was still running after `seconds` (it is then killed).
int ExitWithin(pid_t pid, int seconds) {
  int wstatus = 0;
  for (int i = 0; i < seconds * 20; ++i) {
    if (::waitpid(pid, &wstatus, WNOHANG) == pid)
      return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &wstatus, 0);
  return -1;
}

TEST_F(Program, ARecordFileThatIsAPipeIsNotWaitedOnAndOneSigtermEnds) {
  ASSERT_EQ(::mkfifo((dir_ / "enkka.dat").c_str(), 0644), 0);
  testpics::WriteBytes(dir_ / "keys.txt",
                       std::vector<uint8_t>{'5', '0', ' ', 'u', '\n', '6', '0', '0', ' ', 'p', '\n'});
  const pid_t pid = e2e::Launch(dir_, {"--headless", "--keys", "keys.txt", "--trace", "trace.jsonl"});
  // A game that waited on the pipe would never come to the paused game; it is asked to end anyway.
  const bool paused = testsupport::TraceShows(dir_ / "trace.jsonl", "\"paused\":-1", 10);
  ::kill(pid, SIGTERM);
  EXPECT_EQ(ExitWithin(pid, 10), platform::kExitOk) << "one SIGTERM must end the program";
  EXPECT_TRUE(paused);
  const std::string err = testpics::ReadText(dir_ / "stderr.txt");
  EXPECT_EQ(CountLines(err), 1) << err;
  EXPECT_NE(err.find("not a regular file: the record will not be kept"), std::string::npos) << err;
  EXPECT_EQ(std::filesystem::status(dir_ / "enkka.dat").type(), std::filesystem::file_type::fifo);
}

// A picture that is a pipe is no picture: the start ends at once with the one line, where
// reading it would wait for a writer for ever.
TEST_F(Program, PicturesThatArePipesAreRefusedAtOnce) {
  for (const char* name : {"peli.pcx", "lahja1.pcx", "ab.pcx"}) {
    SCOPED_TRACE(name);
    std::filesystem::remove(dir_ / name);
    ASSERT_EQ(::mkfifo((dir_ / name).c_str(), 0644), 0);
    const pid_t pid = e2e::Launch(dir_, {"--headless"});
    EXPECT_EQ(ExitWithin(pid, 10), platform::kExitStartFailure);
    const std::string err = testpics::ReadText(dir_ / "stderr.txt");
    EXPECT_EQ(CountLines(err), 1) << err;
    EXPECT_NE(err.find(std::string("picture ") + name), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "enkka.dat"));
    std::filesystem::remove(dir_ / name);
    testpics::PutPictureSet(dir_.path());
  }
}

TEST_F(Program, ANewRecordIsOnTheDiskAsSoonAsItsGameEnds) {
  testpics::WriteBytes(dir_ / "enkka.dat", {0xFF, 0xFF, 0x77});  // -1: a game of 0 beats it
  // The first game sets the record; the map's key leads to a second game, paused for ever,
  // in which the program is killed: no shutdown ever runs.
  testpics::WriteBytes(dir_ / "keys.txt", testpics::Bytes("50 u\n600 Esc\n1000 x\n1100 u\n1300 p\n"));
  const pid_t pid = e2e::Launch(dir_, {"--headless", "--keys", "keys.txt", "--trace", "trace.jsonl"});
  const bool paused = testsupport::TraceShows(dir_ / "trace.jsonl", "\"paused\":-1", 10);
  ::kill(pid, SIGKILL);
  EXPECT_EQ(ExitWithin(pid, 10), 128 + SIGKILL);
  ASSERT_TRUE(paused);
  EXPECT_EQ(RecordBytes(), (std::vector<uint8_t>{0x00, 0x00, 0x77}));
}

// A signal that ends a player's game counts the game: SIGTERM, and SIGHUP (a closed terminal).
TEST_F(Program, ASignalInAPlayersGameSavesItsResult) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGHUP");
    testpics::WriteBytes(dir_ / "enkka.dat", {0xFF, 0xFF});  // -1: a game of 0 beats it
    std::filesystem::remove(dir_ / "trace.jsonl");
    testpics::WriteBytes(dir_ / "keys.txt",
                         std::vector<uint8_t>{'5', '0', ' ', 'u', '\n', '6', '0', '0', ' ', 'p', '\n'});
    testsupport::ProgramCall game(e2e::ProgramPath(),
                                  {"--headless", "--keys", "keys.txt", "--trace", "trace.jsonl"});
    game.name = "giftrelay";
    game.folder = dir_.path();
    game.errors = "/dev/null";
    const pid_t pid = testsupport::StartProgram(game);
    ASSERT_GT(pid, 0);
    // Wait until the game is paused (it then runs frames for ever), then ask it to end.
    bool paused = false;
    for (int i = 0; i < 600 && !paused; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::ifstream in(dir_ / "trace.jsonl");
      for (std::string line; std::getline(in, line);)
        paused = paused || line.find("\"paused\":-1") != std::string::npos;
    }
    ::kill(pid, sig);
    const int status = testsupport::WaitForProgram(pid);
    ASSERT_TRUE(paused);
    EXPECT_EQ(status, platform::kExitOk) << "a negative status is the signal that ended it";
    EXPECT_EQ(RecordBytes(), (std::vector<uint8_t>{0, 0}));
  }
}

}  // namespace
