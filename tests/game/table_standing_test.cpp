// Where the record stands on a record table: fetched once from a real giftrelay-server in the
// background and written on the record map under the count; a window game with no table named
// opens no connection to anywhere, and one with a table named (the option or the config file)
// asks that table only.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "game/map.h"
#include "game/table_standing.h"
#include "host/random.h"
#include "tests/game/game_fixture.h"
#include "tests/game/pcx_files.h"
#include "tests/game/run_helpers.h"
#include "tests/support/own_x_server.h"
#include "tests/support/run_program.h"
#include "tests/support/table_server.h"

namespace {

const std::string kRecordings = std::string(GR_SOURCE_DIR) + "/tests/fixtures/recordings/";

// A table holding the 48-gift game of the golden recording at level ten.
void SubmitLevelTen(const std::string& url) {
  testsupport::ProgramCall call(e2e::ProgramPath(), {"--submit", url, kRecordings + "level_ten.keys"});
  const testsupport::ProgramResult run = testsupport::RunProgram(call);
  ASSERT_EQ(run.status, 0) << run.err;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TableStandingTest : public GameTest {
 protected:
  testpics::TempDir dir_;
  testsupport::WorkingDirectory inDir_{dir_.path()};
};

TEST_F(TableStandingTest, TheRecordMapWritesTheRankTheTableGives) {
  testsupport::TableServer server;
  ASSERT_FALSE(server.Url().empty()) << server.Messages();
  ASSERT_NO_FATAL_FAILURE(SubmitLevelTen(server.Url()));
  EXPECT_EQ(StandingNote(10), "") << "nothing is known before a table is asked";
  StartStandingFetch(server.Url());
  // The answer comes on a thread of its own; the game never waits for it, the test does.
  for (int i = 0; i < 1000 && StandingNote(10).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const struct {
    int gifts;
    const char* note;
  } cases[] = {{60, "rank 1"}, {48, "rank 1"}, {47, "rank 2"}, {0, "rank 2"}};
  for (const auto& c : cases) EXPECT_EQ(StandingNote(c.gifts), c.note) << c.gifts;

  // On the map, the note is the line under the count, in the font's lettering.
  std::ifstream fontFile(std::string(GR_BINARY_DIR) + "/pictures/font8x8.fnt", std::ios::binary);
  const std::vector<uint8_t> font{std::istreambuf_iterator<char>(fontFile), {}};
  ASSERT_EQ(font.size(), 1792u);
  testpics::WriteSolidPcx("valikko.pcx", 320, 200, 11);
  testpics::WriteSolidPcx("kartta.pcx", 320, 200, 255);
  host::SeedRandom(4);
  EXPECT_ANY_THROW(ShowMap(10, StandingNote(10)));  // the headless run ends in the wait for a key
  const uint8_t* shown = Machine().Frame();
  const std::string note = "rank 2";
  int wrong = 0;
  for (size_t i = 0; i < note.size(); ++i)
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column) {
        const int x = kMapCountLeft + 8 * static_cast<int>(i) + column, y = kMapCountTop + 11 + row;
        const bool set = (font[(note[i] - 32) * 8 + row] & (0x80 >> column)) != 0;
        wrong += (shown[y * 320 + x] == kMapCountColour) != set;
      }
  EXPECT_EQ(wrong, 0);
}

// The connections a window game opens in its first seconds, seen by strace: "AF_INET ..." lines.
std::vector<std::string> InternetConnections(const std::string& traceFile) {
  std::vector<std::string> found;
  std::ifstream in(traceFile);
  for (std::string line; std::getline(in, line);)
    if (line.find("connect(") != std::string::npos &&
        (line.find("AF_INET") != std::string::npos || line.find("AF_INET6") != std::string::npos))
      found.push_back(line);
  return found;
}

TEST(TableStandingWindow, AWindowGameAsksOnlyTheTableItIsGivenAndNoneWithout) {
  if (!testsupport::HaveTool("strace") || !testsupport::HaveTool("Xvfb"))
    GTEST_SKIP() << "needs strace and Xvfb (scripts/setup.sh --tests)";
  testsupport::OwnXServer x;
  ASSERT_FALSE(x.Display().empty());
  testsupport::TableServer server;
  ASSERT_FALSE(server.Url().empty()) << server.Messages();
  const std::string port = server.Url().substr(server.Url().rfind(':') + 1);
  const struct {
    const char* how;
    std::vector<std::string> args;
    std::string config;  // giftrelay.conf's text; empty: no file
    bool asks;
  } cases[] = {
      {"nothing named", {}, "", false},
      {"a config file without a table", {}, "# no table here\n", false},
      {"--records-url", {"--records-url", server.Url()}, "", true},
      {"the config file", {}, "# the table\nrecords-url = " + server.Url() + "\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    testpics::TempDir dir, home;
    ASSERT_TRUE(testpics::PutPictureSet(dir.path()));
    std::filesystem::create_directories(home / ".config/giftrelay");
    if (!c.config.empty()) { std::ofstream(home / ".config/giftrelay/giftrelay.conf") << c.config; }
    const std::string trace = dir / "connect.txt";
    std::vector<std::string> args = {"-f", "-e",      "trace=connect", "-o", trace, e2e::ProgramPath(),
                                     "-C", dir.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    testsupport::ProgramCall call("/usr/bin/strace", args);
    call.output = dir / "out.txt";
    call.errors = dir / "err.txt";
    call.environment = {{"DISPLAY", x.Display()},
                        {"SDL_VIDEODRIVER", "x11"},
                        {"HOME", home.path()},
                        {"XDG_CONFIG_HOME", std::nullopt},
                        {"XDG_DATA_HOME", std::nullopt}};
    const pid_t pid = testsupport::StartProgram(call);
    ASSERT_GT(pid, 0);
    // The game is up once it has its window (a connection to the X server); a fetch starts
    // before that. A game that asks is watched until it has; one that must not, a second more.
    bool windowUp = false;
    for (int i = 0; i < 1000 && !windowUp; ++i) {
      windowUp = ReadFile(trace).find("X11-unix") != std::string::npos;
      if (!windowUp) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(windowUp) << ReadFile(dir / "err.txt");
    for (int i = 0; i < (c.asks ? 500 : 100) && InternetConnections(trace).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The game itself (strace's one child) is ended as a user's SIGTERM would; strace ends with it.
    const std::string children =
        ReadFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    const pid_t game = static_cast<pid_t>(std::atol(children.c_str()));
    EXPECT_GT(game, 0) << "strace has no child";
    ::kill(game > 0 ? game : pid, SIGTERM);
    testsupport::WaitForProgram(pid);
    const std::vector<std::string> connections = InternetConnections(trace);
    if (!c.asks) {
      EXPECT_TRUE(connections.empty()) << connections.front();
      continue;
    }
    ASSERT_FALSE(connections.empty());
    for (const std::string& line : connections)
      EXPECT_NE(line.find("htons(" + port + ")"), std::string::npos) << line;
  }
}

}  // namespace
