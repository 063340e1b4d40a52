// The game in a window whose X server goes away mid-game: it saves the record, says so in one
// line and ends with status 1 at once, instead of spinning in Xlib's exit path for ever.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/pcx_files.h"
#include "tests/game/run_helpers.h"
#include "tests/support/run_program.h"

namespace {

using Clock = std::chrono::steady_clock;

bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// An Xvfb of this test's own. A display number is taken once the server there is known to be
// this one: it answers with the resolution it was started with.
struct OwnX {
  pid_t pid = -1;
  std::string display;

  bool Start() {
    for (int attempt = 0; attempt < 8; ++attempt) {
      const int number = 300 + static_cast<int>((::getpid() * 7 + attempt * 131 + std::time(nullptr)) % 600);
      const std::string name = ":" + std::to_string(number),
                        dpi = std::to_string(70 + (number + attempt) % 100);
      pid = ::fork();
      if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "800x600x24", "-dpi", dpi.c_str(), "-nolisten",
                 "tcp", "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
      }
      const std::string ask =
          "xdpyinfo -display " + name + " 2>/dev/null | grep -q 'resolution: *" + dpi + "x" + dpi + " dots'";
      for (int tries = 0; tries < 100; ++tries) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) break;  // the number was taken
        if (std::system(ask.c_str()) == 0) {
          display = name;
          return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      Kill();
    }
    return false;
  }
  void Kill() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~OwnX() { Kill(); }
};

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

TEST(LostDisplay, TheServerKilledMidGameSavesTheRecordAndEndsAtOnceWithOneLine) {
  for (const char* tool : {"Xvfb", "xdpyinfo", "xdotool"})
    if (!Have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh --tests installs it)";
  if (!std::filesystem::exists(e2e::ProgramPath())) GTEST_SKIP() << "giftrelay is not built";
  OwnX x;
  ASSERT_TRUE(x.Start()) << "Xvfb did not start";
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
                      {"DISPLAY", x.display},
                      {"SDL_VIDEODRIVER", "x11"}};
  call.errors = dir / "stderr.txt";
  const pid_t game = testsupport::StartProgram(call);
  ASSERT_GT(game, 0);
  // Into a game: the first menu frame, then U typed into the window.
  const bool atMenu = TraceShows(dir / "trace.jsonl", "\"MenuFrame\"", 30);
  const std::string type = "DISPLAY=" + x.display + " xdotool key u >/dev/null 2>&1";
  bool playing = false;
  for (int tries = 0; atMenu && tries < 10 && !playing; ++tries) {
    EXPECT_EQ(std::system(type.c_str()), 0);
    playing = TraceShows(dir / "trace.jsonl", "\"PlayFrame\"", 3);
  }

  x.Kill();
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
  EXPECT_EQ(testpics::ReadText(dir / "stderr.txt"),
            "giftrelay: lost the display " + x.display + " (its X server went away)\n");
  // The game under way counted as ended: its result is the record, and the recording ends there.
  EXPECT_EQ(testpics::ReadBytes(dir / "enkka.dat"), (std::vector<uint8_t>{0, 0}));
  const std::string keys = testpics::ReadText(dir / "run.keys");
  EXPECT_TRUE(keys.size() > 6 && keys.substr(keys.size() - 6) == " Quit\n") << keys;
}

}  // namespace
