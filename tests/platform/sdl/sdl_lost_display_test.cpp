// The window machine whose X server went away unnoticed while the program ended: asked at the
// end, the machine finds the loss and closes without calling the dead connection; closed without
// asking, the first call that finds it ends the process at once with the one line and status 1,
// instead of spinning in SDL's teardown for ever. Each case runs in a process of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine/platform.h"
#include "platform/run/quit_signal.h"
#include "platform/select/machines.h"
#include "tests/support/own_x_server.h"

namespace platform {
namespace {

// Status of a case that ended as it should, by itself.
constexpr int kAsked = 7;

struct Ending {
  const char* name;
  bool askFirst;  // CheckDisplay before the machine closes, as the program's envelope does
  int status;
  const char* said;  // what standard error holds, as a pattern
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class UnnoticedLoss : public testing::TestWithParam<Ending> {};

// In the process of the case: a window with a picture, its X server killed, then the end.
[[noreturn]] void OpenLoseAndClose(bool askFirst) {
  testsupport::OwnXServer server("640x480x24");
  if (server.Display().empty()) ::_exit(2);
  ::setenv("DISPLAY", server.Display().c_str(), 1);
  ::setenv("SDL_VIDEODRIVER", "x11", 1);
  ClearQuitSignal();
  std::string error;
  std::unique_ptr<Machine> machine = CreateSdlMachine(HostOptions{}, &error);
  if (!machine) ::_exit(3);
  machine->SetMode(0x13);
  std::vector<uint8_t> frame(kFrameBytes, 15);
  machine->WriteFrame(frame.data());
  for (int i = 0; i < 10; ++i) machine->WaitRetraceStart();
  if (!DisplayLoss().empty()) ::_exit(4);
  ::alarm(5);  // a teardown that spins ends the case by the alarm's signal
  server.Kill();
  if (askFirst) {
    machine->CheckDisplay();
    if (DisplayLoss() != "lost the display " + server.Display() + " (its X server went away)") ::_exit(5);
  }
  machine.reset();
  ::_exit(kAsked);
}

TEST_P(UnnoticedLoss, EndsAtOnceWithOneLine) {
  for (const char* tool : {"Xvfb", "xdpyinfo"})
    if (!testsupport::HaveTool(tool))
      GTEST_SKIP() << tool << " is not installed (scripts/setup.sh --tests installs it)";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Ending& ending = GetParam();
  EXPECT_EXIT(OpenLoseAndClose(ending.askFirst), testing::ExitedWithCode(ending.status), ending.said);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, UnnoticedLoss,
    testing::Values(
        // Found by asking: nothing is said here (the envelope says it), and the close returns.
        Ending{"AskedBeforeClosing", true, kAsked, "^$"},
        // Found while closing: the line, and status 1 from inside the call that found it.
        Ending{"FoundWhileClosing", false, 1,
               "^[^\n]*: lost the display :[0-9]+ \\(its X server went away\\)\n$"}),
    [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
