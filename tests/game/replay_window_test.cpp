// Watching a recording in the window (SDL's dummy driver): at any speed it is the headless
// replay's run, trace and screenshots byte for byte; the keyboard steers the replay, not the
// game; the title bar says what it is doing.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/command_line/options.h"
#include "platform/sdl/sdl_replay.h"
#include "tests/game/pcx_files.h"
#include "tests/game/run_helpers.h"
#include "tests/support/game_in_process.h"
#include "tests/support/sdl_events.h"

namespace {

std::string Fixture(const std::string& name) {
  return std::string(GR_SOURCE_DIR) + "/tests/fixtures/recordings/" + name;
}

int Play(const testpics::TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"-C", dir.path(), "--trace", dir / "trace.jsonl"});
  return testsupport::RunGameInProcess({args, false}).status;
}

std::vector<std::string> Shots(const testpics::TempDir& dir) {
  std::vector<std::string> args;
  for (int r : {200, 400, 700, 1000, 1250, 1490})
    args.insert(args.end(), {"--screenshot", std::to_string(r) + ":" + dir / (std::to_string(r) + ".png")});
  return args;
}

TEST(ReplayWindow, AtAnySpeedTheWindowShowsTheHeadlessReplaysRun) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  testpics::TempDir headless;
  testpics::PutPictureSet(headless.path());
  std::vector<std::string> args = {"--headless", "--replay", Fixture("short_game.keys"), "--gif",
                                   headless / "run.gif"};
  for (const std::string& a : Shots(headless)) args.push_back(a);
  ASSERT_EQ(Play(headless, args), platform::kExitOk);
  const std::string trace = testpics::ReadText(headless / "trace.jsonl");
  ASSERT_FALSE(trace.empty());
  for (const std::vector<std::string>& how : std::vector<std::vector<std::string>>{
           {"--replay-speed", "8"}, {"--replay-speed", "16", "--replay-from-start"}}) {
    testpics::TempDir window;
    testpics::PutPictureSet(window.path());
    std::vector<std::string> windowArgs = {"--replay", Fixture("short_game.keys"), "--scale", "1",
                                           "--gif",    window / "run.gif"};
    windowArgs.insert(windowArgs.end(), how.begin(), how.end());
    for (const std::string& a : Shots(window)) windowArgs.push_back(a);
    ASSERT_EQ(Play(window, windowArgs), platform::kExitOk) << how[1];
    EXPECT_EQ(testpics::ReadText(window / "trace.jsonl"), trace) << how[1];
    for (int r : {200, 400, 700, 1000, 1250, 1490}) {
      const std::string name = std::to_string(r) + ".png";
      EXPECT_EQ(testpics::ReadBytes(window / name), testpics::ReadBytes(headless / name))
          << how[1] << " " << name;
    }
    // The GIF too, of what the replay shows: from the first game, or from the start.
    if (how.size() == 2) {
      EXPECT_EQ(testpics::ReadBytes(window / "run.gif"), testpics::ReadBytes(headless / "run.gif"));
    }
    EXPECT_FALSE(testpics::Exists(window / "enkka.dat")) << "a replay makes no record file";
  }
}

TEST(ReplayWindow, TheTitleBarSaysItIsAReplayItsSpeedAndWhetherItIsPaused) {
  EXPECT_EQ(platform::sdl::ReplayTitle("Gift Relay", 1, false), "Gift Relay: replay at 1x");
  EXPECT_EQ(platform::sdl::ReplayTitle("Gift Relay", 8, true), "Gift Relay: replay at 8x, paused");
}

// The watcher's keys, typed from another thread while the replay plays: they steer the replay
// and never reach the game, whose run stays the recording's.
TEST(ReplayWindow, TheKeyboardPausesSpeedsUpAndEndsTheReplayNotTheGame) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  testpics::TempDir headless, window;
  testpics::PutPictureSet(headless.path());
  testpics::PutPictureSet(window.path());
  ASSERT_EQ(Play(headless, {"--headless", "--replay", Fixture("level_ten.keys")}), platform::kExitOk);
  const std::vector<std::string> whole = [&] {
    std::vector<std::string> lines;
    std::istringstream in(testpics::ReadText(headless / "trace.jsonl"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }();
  std::atomic<bool> done{false};
  std::vector<std::string> titles;
  std::thread watcher([&] {
    using namespace std::chrono;
    auto title = [] {
      SDL_Window* w = SDL_GetWindowFromID(1);
      return std::string(w ? SDL_GetWindowTitle(w) : "");
    };
    const auto give = steady_clock::now() + seconds(20);
    while (!done && title().find("replay") == std::string::npos && steady_clock::now() < give)
      std::this_thread::sleep_for(milliseconds(10));
    titles.push_back(title());
    // "u", "l" and arrows would act in the game; in a replay they do nothing.
    testsupport::TypeKey(SDL_SCANCODE_U, "u");
    testsupport::TypeKey(SDL_SCANCODE_LEFT, nullptr);
    testsupport::TypeKey(SDL_SCANCODE_SPACE, " ");
    std::this_thread::sleep_for(milliseconds(400));
    titles.push_back(title());
    testsupport::TypeKey(SDL_SCANCODE_8, "8");
    testsupport::TypeKey(SDL_SCANCODE_SPACE, " ");
    std::this_thread::sleep_for(milliseconds(400));
    titles.push_back(title());
    testsupport::TypeKey(SDL_SCANCODE_ESCAPE, nullptr);
  });
  const int status = Play(window, {"--replay", Fixture("level_ten.keys"), "--scale", "1"});
  done = true;
  watcher.join();
  EXPECT_EQ(status, platform::kExitOk);
  ASSERT_EQ(titles.size(), 3u);
  // The program's own title (this test program's name here), then the replay's state.
  EXPECT_EQ(titles[0], "test_game: replay at 1x");
  EXPECT_EQ(titles[1], "test_game: replay at 1x, paused");
  EXPECT_EQ(titles[2], "test_game: replay at 8x");
  // Ended early, by the watcher: what it played is the recording's run, cut short.
  std::vector<std::string> played;
  std::istringstream in(testpics::ReadText(window / "trace.jsonl"));
  for (std::string line; std::getline(in, line);) played.push_back(line);
  ASSERT_GT(played.size(), 1u);
  ASSERT_LT(played.size(), whole.size());
  for (size_t i = 0; i + 1 < played.size(); ++i) ASSERT_EQ(played[i], whole[i]) << "line " << i + 1;
  EXPECT_FALSE(testpics::Exists(window / "enkka.dat"));
}

}  // namespace

namespace {

// The record's game watched in the window opens where the headless one does, at the game that
// set the record: their GIFs of what they show are the same file.
TEST(ReplayWindow, TheRecordsGameOpensAtTheGameThatSetItAsHeadless) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  testpics::TempDir dir;
  testpics::PutPictureSet(dir.path());
  ASSERT_EQ(Play(dir, {"--headless", "--keys", Fixture("two_records.keys")}), platform::kExitOk);
  ASSERT_TRUE(testpics::Exists(dir / "enkka.rec"));
  ASSERT_EQ(Play(dir, {"--headless", "--replay-record", "--gif", dir / "headless.gif"}), platform::kExitOk);
  ASSERT_EQ(
      Play(dir, {"--replay-record", "--replay-speed", "16", "--scale", "1", "--gif", dir / "window.gif"}),
      platform::kExitOk);
  EXPECT_EQ(testpics::ReadBytes(dir / "window.gif"), testpics::ReadBytes(dir / "headless.gif"));
  // Not the session's first game: that GIF is another.
  ASSERT_EQ(Play(dir, {"--headless", "--replay", dir / "enkka.rec", "--gif", dir / "first.gif"}),
            platform::kExitOk);
  EXPECT_NE(testpics::ReadBytes(dir / "first.gif"), testpics::ReadBytes(dir / "headless.gif"));
}

}  // namespace
