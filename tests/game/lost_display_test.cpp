// The game or a replay in a window whose X server goes away, whose window another program
// destroys, or whose session ends (its signals and the X server's end together, in either
// order): it saves the record, says so in one line and ends with status 1 at once, instead of
// spinning in Xlib's exit path or SDL's teardown, crashing in a request on the dead connection,
// or waiting for ever on a window that is gone.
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
#include "tests/support/trace_shows.h"

namespace {

using Clock = std::chrono::steady_clock;

using testsupport::TraceShows;

enum class Way {
  kKillServer,     // the X server killed
  kDestroyWindow,  // xdotool windowclose
  kSignalsFirst,   // `signals`, then the X server killed at once (a logout)
  kServerFirst,    // the X server killed, then `signals` at once
};

struct Loss {
  const char* name;
  bool replay;  // watching a recording in the window, else playing a game
  Way way;
  std::vector<int> signals;
  const char* line;  // what the program says, after "giftrelay: "; {display} stands for the display
};

void PrintTo(const Loss& loss, std::ostream* out) { *out << loss.name; }

constexpr const char* kServerGone = "lost the display {display} (its X server went away)";
constexpr const char* kWindowGone = "lost its window (another program destroyed it)";

class LostDisplay : public testing::TestWithParam<Loss> {};

TEST_P(LostDisplay, SavesTheRecordAndEndsAtOnceWithOneLine) {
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
  std::vector<std::string> args = {"--scale", "1", "--trace", "trace.jsonl"};
  if (loss.replay) {
    args.insert(args.end(),
                {"--replay", std::string(GR_SOURCE_DIR) + "/tests/fixtures/recordings/level_ten.keys"});
  } else {
    args.insert(args.end(), {"--record", "run.keys"});
  }
  testsupport::ProgramCall call(e2e::ProgramPath(), args);
  call.name = "giftrelay";
  call.folder = dir.path();
  call.environment = {{"LSAN_OPTIONS", "print_suppressions=0:suppressions=" + (dir / "leaks.supp")},
                      {"DISPLAY", x.Display()},
                      {"SDL_VIDEODRIVER", "x11"}};
  call.errors = dir / "stderr.txt";
  const pid_t program = testsupport::StartProgram(call);
  ASSERT_GT(program, 0);
  bool playing = false;
  if (loss.replay) {
    // The replay is shown from its first game on.
    playing = TraceShows(dir / "trace.jsonl", "\"PlayFrame\"", 30);
  } else {
    // Into a game: the first menu frame, then U typed into the window.
    const bool atMenu = TraceShows(dir / "trace.jsonl", "\"MenuFrame\"", 30);
    const std::string type = "DISPLAY=" + x.Display() + " xdotool key u >/dev/null 2>&1";
    for (int tries = 0; atMenu && tries < 10 && !playing; ++tries) {
      EXPECT_EQ(std::system(type.c_str()), 0);
      playing = TraceShows(dir / "trace.jsonl", "\"PlayFrame\"", 3);
    }
  }

  auto signal = [&] {
    for (int sig : loss.signals) ::kill(program, sig);
  };
  switch (loss.way) {
    case Way::kKillServer: x.Kill(); break;
    case Way::kDestroyWindow: {
      const std::string destroy =
          "DISPLAY=" + x.Display() + " xdotool search --name '^Gift Relay' windowclose >/dev/null 2>&1";
      EXPECT_EQ(std::system(destroy.c_str()), 0);
      break;
    }
    case Way::kSignalsFirst:
      signal();
      x.Kill();
      break;
    case Way::kServerFirst:
      x.Kill();
      signal();
      break;
  }
  const auto lost = Clock::now();
  int wstatus = 0;
  bool ended = false;
  while (!ended && Clock::now() - lost < std::chrono::seconds(10)) {
    ended = ::waitpid(program, &wstatus, WNOHANG) == program;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - lost).count();
  if (!ended) {
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
  }
  ASSERT_TRUE(playing) << "no game started: " << testpics::ReadText(dir / "stderr.txt");
  ASSERT_TRUE(ended) << "still running 10 s after its display went away";
  EXPECT_LT(seconds, 1.0);
  ASSERT_TRUE(WIFEXITED(wstatus)) << "ended by signal " << WTERMSIG(wstatus);
  std::string line = loss.line;
  if (const size_t at = line.find("{display}"); at != std::string::npos) line.replace(at, 9, x.Display());
  const std::string said = testpics::ReadText(dir / "stderr.txt");
  if (loss.way == Way::kSignalsFirst && WEXITSTATUS(wstatus) == 0 && said.empty()) {
    // Ended in order before the X server went: as a signal alone ends it, and as good.
  } else {
    EXPECT_EQ(WEXITSTATUS(wstatus), 1);
    EXPECT_EQ(said, "giftrelay: " + line + "\n");
  }
  if (loss.replay) {
    // A replay keeps no record.
    EXPECT_EQ(testpics::ReadBytes(dir / "enkka.dat"), (std::vector<uint8_t>{0xFF, 0xFF}));
    return;
  }
  // The game under way counted as ended: its result is the record, and the recording ends there.
  EXPECT_EQ(testpics::ReadBytes(dir / "enkka.dat"), (std::vector<uint8_t>{0, 0}));
  const std::string keys = testpics::ReadText(dir / "run.keys");
  EXPECT_TRUE(keys.size() > 6 && keys.substr(keys.size() - 6) == " Quit\n") << keys;
}

INSTANTIATE_TEST_SUITE_P(
    Losses, LostDisplay,
    testing::Values(
        Loss{"ServerKilled", false, Way::kKillServer, {}, kServerGone},
        Loss{"WindowDestroyed", false, Way::kDestroyWindow, {}, kWindowGone},
        Loss{"ReplayServerKilled", true, Way::kKillServer, {}, kServerGone},
        Loss{"ReplayWindowDestroyed", true, Way::kDestroyWindow, {}, kWindowGone},
        Loss{"SigtermThenServerKilled", false, Way::kSignalsFirst, {SIGTERM}, kServerGone},
        Loss{"SighupSigtermThenServerKilled", false, Way::kSignalsFirst, {SIGHUP, SIGTERM}, kServerGone},
        Loss{"ServerKilledThenSighup", false, Way::kServerFirst, {SIGHUP}, kServerGone},
        Loss{"ReplaySigtermThenServerKilled", true, Way::kSignalsFirst, {SIGTERM}, kServerGone}),
    [](const testing::TestParamInfo<Loss>& info) { return std::string(info.param.name); });

}  // namespace
