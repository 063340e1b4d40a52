// The game in a window whose X server goes away mid-game, or whose window another program
// destroys: it saves the record, says so in one line and ends with status 1 at once, instead of
// spinning in Xlib's exit path for ever or being ended by Xlib from inside a failed request.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/pcx_files.h"
#include "tests/game/run_helpers.h"
#include "tests/support/own_x_server.h"
#include "tests/support/run_program.h"

namespace {

using Clock = std::chrono::steady_clock;

bool TraceShows(const std::string& path, const std::string& text, int seconds) {
  const auto give = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < give) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
      if (line.find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

struct Loss {
  const char* name;
  bool destroyWindow;  // else the X server is killed
  const char* line;    // what the game says, after "giftrelay: "; {display} stands for the display
};

void PrintTo(const Loss& loss, std::ostream* out) { *out << loss.name; }

class LostDisplay : public testing::TestWithParam<Loss> {};

TEST_P(LostDisplay, MidGameSavesTheRecordAndEndsAtOnceWithOneLine) {
  const Loss& loss = GetParam();
  for (const char* tool : {"Xvfb", "xdpyinfo", "xdotool"})
    if (!testsupport::HaveTool(tool))
      GTEST_SKIP() << tool << " is not installed (scripts/setup.sh --tests installs it)";
  if (!std::filesystem::exists(e2e::ProgramPath())) GTEST_SKIP() << "giftrelay is not built";
  testsupport::OwnXServer x("800x600x24");
  ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
  testpics::TempDir dir;
  testpics::PutPictureSet(dir.path());
  testpics::WriteBytes(dir / "enkka.dat", {0xFF, 0xFF});  // -1: a game of 0 beats it

  // What SDL's video keeps of the desktop's message bus is left unfreed on purpose once the
  // display is gone (freeing it means calling the dead connection): a leak checker is told so.
  testpics::WriteBytes(dir / "leaks.supp", testpics::Bytes("leak:libdbus\n"));
  testsupport::ProgramCall call(e2e::ProgramPath(),
                                {"--scale", "1", "--trace", "trace.jsonl", "--record", "run.keys"});
  call.name = "giftrelay";
  call.folder = dir.path();
  call.environment = {{"LSAN_OPTIONS", "print_suppressions=0:suppressions=" + (dir / "leaks.supp")},
                      {"DISPLAY", x.Display()},
                      {"SDL_VIDEODRIVER", "x11"}};
  call.errors = dir / "stderr.txt";
  const pid_t game = testsupport::StartProgram(call);
  ASSERT_GT(game, 0);
  // Into a game: the first menu frame, then U typed into the window.
  const bool atMenu = TraceShows(dir / "trace.jsonl", "\"MenuFrame\"", 30);
  const std::string type = "DISPLAY=" + x.Display() + " xdotool key u >/dev/null 2>&1";
  bool playing = false;
  for (int tries = 0; atMenu && tries < 10 && !playing; ++tries) {
    EXPECT_EQ(std::system(type.c_str()), 0);
    playing = TraceShows(dir / "trace.jsonl", "\"PlayFrame\"", 3);
  }

  if (loss.destroyWindow) {
    const std::string destroy =
        "DISPLAY=" + x.Display() + " xdotool search --name '^Gift Relay' windowclose >/dev/null 2>&1";
    EXPECT_EQ(std::system(destroy.c_str()), 0);
  } else {
    x.Kill();
  }
  const auto killed = Clock::now();
  int wstatus = 0;
  bool ended = false;
  while (!ended && Clock::now() - killed < std::chrono::seconds(10)) {
    ended = ::waitpid(game, &wstatus, WNOHANG) == game;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - killed).count();
  if (!ended) {
    ::kill(game, SIGKILL);
    ::waitpid(game, nullptr, 0);
  }
  ASSERT_TRUE(atMenu) << testpics::ReadText(dir / "stderr.txt");
  ASSERT_TRUE(playing) << "no game started";
  ASSERT_TRUE(ended) << "still running 10 s after its display went away";
  EXPECT_LT(seconds, 1.0);
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), 1);
  std::string line = loss.line;
  if (const size_t at = line.find("{display}"); at != std::string::npos) line.replace(at, 9, x.Display());
  EXPECT_EQ(testpics::ReadText(dir / "stderr.txt"), "giftrelay: " + line + "\n");
  // The game under way counted as ended: its result is the record, and the recording ends there.
  EXPECT_EQ(testpics::ReadBytes(dir / "enkka.dat"), (std::vector<uint8_t>{0, 0}));
  const std::string keys = testpics::ReadText(dir / "run.keys");
  EXPECT_TRUE(keys.size() > 6 && keys.substr(keys.size() - 6) == " Quit\n") << keys;
}

INSTANTIATE_TEST_SUITE_P(
    Losses, LostDisplay,
    testing::Values(Loss{"ServerKilled", false, "lost the display {display} (its X server went away)"},
                    Loss{"WindowDestroyed", true, "lost its window (another program destroyed it)"}),
    [](const testing::TestParamInfo<Loss>& info) { return std::string(info.param.name); });

}  // namespace
