// Golden recordings: runs recorded with this build's --record, kept in tests/fixtures/recordings,
// with the digest of each one's whole trace and hashes of what it showed along the way. A
// recording that played one way must play the same way in every later version, so any change
// to the rules, the timing, the random numbers or the drawing that makes one of them play
// differently fails here.
//
// The tables below were made by the code of the day the recordings were taken:
//   GR_PRINT_HASHES=1 build/test_game --gtest_filter='GoldenRecordings.*'
// Print them again only for a change that is meant to change how old recordings play: that is
// a break of every recording and link shared until then.
//
// The game to level 10 was played by a steering helper, tests/fixtures/recordings/make_recordings.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/pcx_files.h"
#include "tests/game/run_helpers.h"
#include "tests/support/game_in_process.h"
#include "tests/support/pixel_hash.h"

#include "tests/support/png_reader.h"

namespace {

std::string FixturePath(const std::string& name) {
  return std::string(GR_SOURCE_DIR) + "/tests/fixtures/recordings/" + name;
}

uint64_t HashOfText(const std::string& text) {
  return testsupport::Fnv1a(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// What a screenshot shows: its decoded pixels, so that a change of how the PNG is packed is
// not taken for a change of what was shown.
uint64_t HashOfPicture(const std::string& path) {
  testsupport::Png png;
  if (!testsupport::ReadPng(path, &png)) return 0;
  return testsupport::Fnv1a(png.rgb.data(), png.rgb.size());
}

struct Golden {
  const char* file;
  std::vector<int64_t> shotRetraces;  // where the screenshots are taken
  int status;
  size_t traceLines;
  uint64_t traceDigest;
  std::vector<uint64_t> shotHashes;  // in the order of shotRetraces
  std::vector<uint8_t> record;       // enkka.dat at the end
};

// clang-format off
const Golden kGoldens[] = {
    {"short_game.keys", {400, 700, 1000, 1300}, 0, 718, 0xa7bd81a522521180ull, {0x031cf492220fb114ull, 0xfb4c5f05bbe43814ull, 0x799768c22f6a0d0full, 0x2b8bff16c1272488ull}, {0, 0}},
    {"level_ten.keys", {1000, 5000, 10000, 15000, 16300}, 0, 15759, 0x02716a1625feb8fdull, {0xb5a7eae673af5741ull, 0xb32d5ce073f1b650ull, 0x8b8f30720222c002ull, 0xbe5227f06d52150cull, 0x00e06a9a60345023ull}, {48, 0}},
    {"demo_ended_by_key.keys", {800, 2000, 3200}, 0, 2750, 0x8aff53679c8c3beeull, {0xf1313246aa129036ull, 0x608bdaa58914c840ull, 0xc82894eb5a48222cull}, {0, 0}},
    {"two_games.keys", {600, 1100, 1900, 2450}, 0, 1191, 0xd72ebe6556c12044ull, {0x4bd3dbe5e8faba94ull, 0x3d283b5b9e883c19ull, 0x3f4944069ca09a98ull, 0x992b7b1d85503b01ull}, {0, 0}},
};
// clang-format on

struct Played {
  int status = -1;
  std::string err;
  std::string trace;
  size_t traceLines = 0;
  std::vector<uint64_t> shotHashes;
  std::vector<uint8_t> record;
};

// Plays `recording` as today's --record wrote it, with --headless --keys, in a fresh folder
// with no record file.
Played Play(const std::string& recording, const std::vector<int64_t>& shotRetraces) {
  testpics::TempDir dir;
  EXPECT_TRUE(testpics::PutPictureSet(dir.path())) << "the built pictures are needed";
  std::vector<std::string> args = {"--headless",        "-C",     dir.path(), "--trace",
                                   dir / "trace.jsonl", "--keys", recording};
  for (size_t i = 0; i < shotRetraces.size(); ++i)
    args.push_back("--screenshot=" + std::to_string(shotRetraces[i]) + ":" +
                   dir / ("shot" + std::to_string(i) + ".png"));
  Played played;
  const testsupport::GameRun run = testsupport::RunGameInProcess({args});
  if (run.status == platform::kExitUsage) return played;
  played.status = run.status;
  played.err = run.err;
  played.trace = testpics::ReadText(dir / "trace.jsonl");
  for (char c : played.trace) played.traceLines += c == '\n';
  for (size_t i = 0; i < shotRetraces.size(); ++i)
    played.shotHashes.push_back(HashOfPicture(dir / ("shot" + std::to_string(i) + ".png")));
  if (testpics::Exists(dir / "enkka.dat")) played.record = testpics::ReadBytes(dir / "enkka.dat");
  return played;
}

std::string HexList(const std::vector<uint64_t>& hashes) {
  std::string out = "{";
  for (size_t i = 0; i < hashes.size(); ++i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s0x%016llxull", i ? ", " : "",
                  static_cast<unsigned long long>(hashes[i]));
    out += buf;
  }
  return out + "}";
}

std::string ByteList(const std::vector<uint8_t>& bytes) {
  std::string out = "{";
  for (size_t i = 0; i < bytes.size(); ++i) out += (i ? ", " : "") + std::to_string(bytes[i]);
  return out + "}";
}

std::string Retraces(const std::vector<int64_t>& retraces) {
  std::string out = "{";
  for (size_t i = 0; i < retraces.size(); ++i) out += (i ? ", " : "") + std::to_string(retraces[i]);
  return out + "}";
}

TEST(GoldenRecordings, EveryRecordingPlaysAsItDidWhenItWasTaken) {
  for (const Golden& golden : kGoldens) {
    SCOPED_TRACE(golden.file);
    const Played played = Play(FixturePath(golden.file), golden.shotRetraces);
    if (testsupport::PrintingHashes()) {
      char digest[32];
      std::snprintf(digest, sizeof digest, "0x%016llxull",
                    static_cast<unsigned long long>(HashOfText(played.trace)));
      std::printf("    {\"%s\", %s, %d, %zu, %s, %s, %s},\n", golden.file,
                  Retraces(golden.shotRetraces).c_str(), played.status, played.traceLines, digest,
                  HexList(played.shotHashes).c_str(), ByteList(played.record).c_str());
      continue;
    }
    EXPECT_EQ(played.err, "");
    EXPECT_EQ(played.status, golden.status);
    EXPECT_EQ(played.traceLines, golden.traceLines);
    EXPECT_EQ(HashOfText(played.trace), golden.traceDigest) << "the run's trace is not the one recorded";
    EXPECT_EQ(played.shotHashes, golden.shotHashes) << "what the run showed is not what it showed";
    EXPECT_EQ(played.record, golden.record);
  }
}

// What each recording holds, so that the table above is known to cover what it says.
TEST(GoldenRecordings, TheRecordingsPlayWhatTheirNamesSay) {
  struct Case {
    const char* file;
    int playerGames, demos, highestLevel;
  };
  const Case cases[] = {
      {"short_game.keys", 1, 0, 1},
      {"level_ten.keys", 1, 0, 10},
      {"demo_ended_by_key.keys", 0, 1, 0},
      {"two_games.keys", 2, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Played played = Play(FixturePath(c.file), {});
    std::istringstream lines(played.trace);
    int games = 0, demos = 0, level = 0;
    bool inGame = false;
    for (std::string line; std::getline(lines, line);) {
      const bool play = e2e::Field(line, "state") == "\"PlayFrame\"";
      const bool demo = e2e::Number(line, "demo") != 0;
      if (play && !inGame) ++(demo ? demos : games);
      if (play && !demo) level = std::max<int>(level, static_cast<int>(e2e::Number(line, "level")));
      inGame = play;
    }
    EXPECT_EQ(games, c.playerGames);
    EXPECT_EQ(demos, c.demos);
    EXPECT_EQ(level, c.highestLevel);
    // Every recording ends the program itself, from the menu.
    EXPECT_EQ(played.status, platform::kExitOk);
  }
}

}  // namespace
