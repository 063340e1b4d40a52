// The game's window, read back from an X server of the test's own: over a demo it draws
// "Demo", over a paused game "Paused", and over a replay its speed and keys for a few seconds
// and while it is paused; each goes when what it says is over.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_replay.h"
#include "platform/window/layout.h"
#include "platform/window/status_mark.h"
#include "tests/game/pcx_files.h"
#include "tests/game/run_helpers.h"
#include "tests/support/own_x_server.h"
#include "tests/support/run_program.h"
#include "tests/support/trace_shows.h"

#include "tests/support/png_reader.h"

namespace {

using testsupport::TraceShows;

struct Marked {
  const char* name;
  bool replay;
  std::vector<const char*> keys;  // typed into the window, each once `waitFor` shows in the trace
  std::vector<const char*> waitFor;
  std::string mark;        // what the window draws then
  const char* endingKey;   // typed to end what the mark says; null: the few seconds are over
  bool staysAfterSeconds;  // the mark is still there a few seconds on
};

void PrintTo(const Marked& m, std::ostream* out) { *out << m.name; }

class WindowMark : public testing::TestWithParam<Marked> {
 protected:
  // The window's pixels where the mark goes, and whether they are the mark `lines` exactly.
  bool ShowsMark(const std::string& display, const platform::window::MarkLines& lines) {
    const std::string path = dir_ / "window.png";
    const std::string grab = "DISPLAY=" + display + " import -window \"$(DISPLAY=" + display +
                             " xdotool search --name '^Gift Relay' | head -n 1)\" " + path + " 2>/dev/null";
    if (std::system(grab.c_str()) != 0) return false;
    testsupport::Png png;
    if (!testsupport::ReadPng(path, &png)) return false;
    const int w = png.width, h = png.height;
    const platform::window::PictureLayout layout = platform::window::LayoutPicture(w, h, false);
    const platform::window::MarkPlace place = platform::window::PlaceMark(lines, layout.dest);
    std::vector<uint32_t> want(static_cast<size_t>(w) * h, 0);
    platform::window::DrawMark(lines, place, want.data(), w * 4);
    bool same = place.box.w > 0;
    for (int y = place.box.y; same && y < place.box.y + place.box.h; ++y) {
      for (int x = place.box.x; same && x < place.box.x + place.box.w; ++x) {
        const uint8_t* p = png.At(x, y);
        same = (uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]) == want[static_cast<size_t>(y) * w + x];
      }
    }
    return same;
  }

  testpics::TempDir dir_;
};

TEST_P(WindowMark, IsDrawnOverThePictureWhileWhatItSaysHolds) {
  const Marked& m = GetParam();
  for (const char* tool : {"Xvfb", "xdpyinfo", "xdotool", "import"})
    if (!testsupport::HaveTool(tool))
      GTEST_SKIP() << tool << " is not installed (scripts/setup.sh --tests installs it)";
  if (!std::filesystem::exists(e2e::ProgramPath())) GTEST_SKIP() << "giftrelay is not built";
  testsupport::OwnXServer x("800x600x24");
  ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
  testpics::PutPictureSet(dir_.path());
  std::vector<std::string> args = {"--scale", "2", "--trace", "trace.jsonl"};
  if (m.replay)
    args.insert(args.end(),
                {"--replay", std::string(GR_SOURCE_DIR) + "/tests/fixtures/recordings/level_ten.keys"});
  testsupport::ProgramCall call(e2e::ProgramPath(), args);
  call.name = "giftrelay";
  call.folder = dir_.path();
  call.environment = {{"DISPLAY", x.Display()}, {"SDL_VIDEODRIVER", "x11"}};
  call.errors = dir_ / "stderr.txt";
  const pid_t program = testsupport::StartProgram(call);
  ASSERT_GT(program, 0);
  struct End {
    pid_t pid;
    ~End() {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } end{program};
  auto type = [&](const char* key) {
    return std::system(("DISPLAY=" + x.Display() + " xdotool key " + key + " >/dev/null 2>&1").c_str()) == 0;
  };
  ASSERT_TRUE(TraceShows(dir_ / "trace.jsonl", m.replay ? "\"PlayFrame\"" : "\"MenuFrame\"", 30))
      << testpics::ReadText(dir_ / "stderr.txt");
  for (size_t k = 0; k < m.keys.size(); ++k) {
    ASSERT_TRUE(type(m.keys[k]));
    ASSERT_TRUE(TraceShows(dir_ / "trace.jsonl", m.waitFor[k], 10)) << m.keys[k];
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const platform::window::MarkLines lines = platform::window::MarkLinesOf(m.mark);
  EXPECT_TRUE(ShowsMark(x.Display(), lines)) << "no mark";
  if (m.endingKey) {
    ASSERT_TRUE(type(m.endingKey));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  }
  EXPECT_EQ(ShowsMark(x.Display(), lines), m.staysAfterSeconds);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, WindowMark,
    testing::Values(
        Marked{"Demo", false, {"d"}, {"\"demo\":1"}, "Demo", "x", false},
        Marked{"Paused", false, {"u", "p"}, {"\"PlayFrame\"", "\"paused\":-1"}, "Paused", "p", false},
        Marked{"Replay", true, {}, {}, platform::sdl::ReplayMark(1, false), nullptr, false},
        Marked{"ReplayPaused",
               true,
               {"space"},
               {"\"PlayFrame\""},
               platform::sdl::ReplayMark(1, true),
               nullptr,
               true}),
    [](const testing::TestParamInfo<Marked>& info) { return std::string(info.param.name); });

}  // namespace
