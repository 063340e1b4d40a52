// The window machine counts time as the headless one does: a small program given keys in the
// window, mid-frame and during its waits, reads them at the same retraces and times of day when
// it is given the recording of that run on the headless machine.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/run/quit_signal.h"
#include "platform/select/machines.h"
#include "tests/support/sdl_events.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using testsupport::TypeKey;

// Frames of a wait for the retrace and a read of the keyboard; a wait for a key in one frame
// and a timed wait in another. Each read is a line: what, the clock, the time of day, the key.
std::vector<std::string> Program(Machine& m, const std::function<void(int frame)>& midFrame) {
  std::vector<std::string> seen;
  auto read = [&](const char* what) {
    std::optional<std::string> key = m.PollKey();
    std::string shown = !key ? "-" : (*key)[0] ? *key : "0+" + std::to_string((*key)[1]);
    char line[128];
    std::snprintf(line, sizeof line, "%s at %lld (%.2f): %s%s", what, static_cast<long long>(m.Ticks()),
                  m.TimeOfDay(), shown.c_str(), m.QuitRequested() ? ", end asked for" : "");
    seen.push_back(line);
  };
  for (int frame = 0; frame < 10; ++frame) {
    m.WaitRetraceStart();
    read("frame");
    midFrame(frame);
    if (frame == 3) {
      m.SleepOrKey(0);
      read("key");
    }
    if (frame == 6) {
      m.SleepOrKey(0.3);
      read("timed");
    }
  }
  return seen;
}

TEST(SdlReplay, KeysAreReadAtTheSameRetracesWhenTheRecordingIsReplayedHeadless) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  ClearQuitSignal();
  const testsupport::TempFolder folder("gr-sdl-replay-");
  HostOptions window;
  window.recordFile = folder / "run.keys";
  std::string error;
  std::unique_ptr<Machine> m = CreateSdlMachine(window, &error);
  ASSERT_NE(m, nullptr) << error;
  std::vector<std::thread> typists;
  auto later = [&typists](int ms, SDL_Scancode scancode, const char* text) {
    typists.emplace_back([=] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      TypeKey(scancode, text);
    });
  };
  const std::vector<std::string> live = Program(*m, [&](int frame) {
    if (frame == 1) TypeKey(SDL_SCANCODE_A, "a");           // after the frame's read: the next frame's key
    if (frame == 3) later(40, SDL_SCANCODE_B, "b");         // during the wait for a key
    if (frame == 6) later(60, SDL_SCANCODE_LEFT, nullptr);  // during the timed wait
    if (frame == 8) {
      TypeKey(SDL_SCANCODE_C, "c");
      TypeKey(SDL_SCANCODE_D, "d");
      // The window closed: the program sees it where a replay does.
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  });
  for (std::thread& t : typists) t.join();
  m.reset();

  // What the window's program read, where a key typed mid-frame and a key that ends a wait
  // are read at a retrace start.
  auto line = [&live](const std::string& ending) {
    for (const std::string& l : live)
      if (l.size() >= ending.size() && l.compare(l.size() - ending.size(), ending.size(), ending) == 0)
        return l;
    return std::string();
  };
  ASSERT_EQ(live.size(), 12u);
  EXPECT_EQ(live[2].substr(0, 6), "frame ") << live[2];
  EXPECT_EQ(line(": a"), live[2]);
  long long keyTicks = 0;
  ASSERT_EQ(std::sscanf(line(": b").c_str(), "key at %lld", &keyTicks), 1) << line(": b");
  EXPECT_EQ(keyTicks % kTicksPerRetrace, 0);
  ASSERT_EQ(std::sscanf(line(": 0+75").c_str(), "timed at %lld", &keyTicks), 1) << line(": 0+75");
  EXPECT_EQ(keyTicks % kTicksPerRetrace, 0);
  EXPECT_EQ(line(": c, end asked for"), live[11]);
  EXPECT_EQ(line(": d"), std::string()) << "d stays queued behind c";

  HostOptions headless;
  headless.headless = true;
  headless.keysFile = window.recordFile;
  std::unique_ptr<Machine> replay = CreateHeadlessMachine(headless, &error);
  ASSERT_NE(replay, nullptr) << error;
  const std::vector<std::string> replayed = Program(*replay, [](int) {});
  EXPECT_EQ(replayed, live);
}

}  // namespace
}  // namespace platform
