// A game played in the window, with keys typed at moments of the real clock, recorded with
// --record and replayed on the headless machine: the same trace, screens, record and recording.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "game/run_game.h"
#include "platform/command_line/options.h"
#include "tests/game/pcx_files.h"
#include "tests/game/run_helpers.h"
#include "tests/support/game_in_process.h"
#include "tests/support/sdl_events.h"

namespace {

using e2e::Field;

// Retraces at which both runs write what is shown; the window run lasts a few seconds.
constexpr int kShotEvery = 75, kShotCount = 12;

std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> Lines(const std::string& path) {
  std::istringstream in(Text(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int Play(const std::vector<std::string>& options) {
  return testsupport::RunGameInProcess({options, false}).status;
}

std::vector<std::string> RunOptions(const testpics::TempDir& dir) {
  std::vector<std::string> options = {"-C",       dir.path(),      "--trace", dir / "trace.jsonl",
                                      "--record", dir / "run.keys"};
  for (int i = 1; i <= kShotCount; ++i)
    options.push_back("--screenshot=" + std::to_string(i * kShotEvery) + ":" +
                      dir / ("shot" + std::to_string(i) + ".png"));
  return options;
}

using testsupport::TypeKey;

// A key, or the window closed (no key).
struct Step {
  int ms;
  SDL_Scancode scancode;
  const char* text;
};
constexpr SDL_Scancode kCloseWindow = SDL_SCANCODE_UNKNOWN;

void CloseWindow() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

// Plays a game in the window with `steps` at moments of the real clock, from another thread,
// as a player types them, then replays its recording headless and compares the two runs.
void PlayAndReplay(const std::vector<Step>& steps, bool endsByClosing) {
  testpics::TempDir window, replay;
  for (const testpics::TempDir* dir : {&window, &replay}) {
    testpics::PutPictureSet(dir->path());
    // Below any result, so the game's result becomes the record in both runs.
    testpics::WriteBytes(*dir / "enkka.dat", {0xFB, 0xFF});
  }
  std::atomic<bool> ended{false}, watchdog{false};
  std::thread player([&] {
    using namespace std::chrono;
    // The recording is made once the window is there; keys typed before would find no window.
    const auto give = steady_clock::now() + seconds(60);
    while (!ended && !std::filesystem::exists(window / "run.keys") && steady_clock::now() < give)
      std::this_thread::sleep_for(milliseconds(5));
    const auto start = steady_clock::now();
    for (const Step& step : steps) {
      std::this_thread::sleep_until(start + milliseconds(step.ms));
      if (ended) return;
      if (step.scancode == kCloseWindow) {
        CloseWindow();
      } else {
        TypeKey(step.scancode, step.text);
      }
    }
    // A run that does not end by its steps is ended from outside, and the test says so below.
    while (!ended && steady_clock::now() < give) std::this_thread::sleep_for(milliseconds(10));
    if (!ended) {
      watchdog = true;
      CloseWindow();
    }
  });
  std::vector<std::string> windowOptions = RunOptions(window);
  windowOptions.push_back("--scale=1");
  const int windowStatus = Play(windowOptions);
  ended = true;
  player.join();
  // A screenshot due after the run's end is said and makes the status 5, in both runs alike.
  ASSERT_TRUE(windowStatus == platform::kExitOk || windowStatus == kExitNotWritten) << windowStatus;
  ASSERT_FALSE(watchdog) << "the run did not end by its steps";

  const std::vector<std::string> recording = Lines(window / "run.keys");
  ASSERT_GE(recording.size(), 6u) << Text(window / "run.keys");
  EXPECT_EQ(recording[0], "# giftrelay-recording 1");
  EXPECT_EQ(recording[1].rfind("# start-time ", 0), 0u) << recording[1];
  // The record the run started with: the one the folder held.
  EXPECT_EQ(recording[2], "# record -5");
  const std::string& last = recording.back();
  EXPECT_EQ(last.size() > 5 && last.substr(last.size() - 5) == " Quit", endsByClosing) << last;
  const std::vector<std::string> windowTrace = Lines(window / "trace.jsonl");
  size_t playFrames = 0;
  for (const std::string& line : windowTrace) playFrames += Field(line, "state") == "\"PlayFrame\"";
  ASSERT_GT(playFrames, 0u) << "no game was played";

  std::vector<std::string> replayOptions = RunOptions(replay);
  replayOptions.insert(replayOptions.end(), {"--headless", "--keys", window / "run.keys"});
  ASSERT_EQ(Play(replayOptions), windowStatus);

  const std::vector<std::string> replayTrace = Lines(replay / "trace.jsonl");
  ASSERT_EQ(replayTrace.size(), windowTrace.size());
  for (size_t i = 0; i < windowTrace.size(); ++i)
    ASSERT_EQ(replayTrace[i], windowTrace[i]) << "trace line " << i + 1;
  // The replay takes each key at the retrace the window took it at, so it records the same file.
  EXPECT_EQ(Text(replay / "run.keys"), Text(window / "run.keys"));
  EXPECT_EQ(testpics::ReadBytes(replay / "enkka.dat"), testpics::ReadBytes(window / "enkka.dat"));
  int shots = 0;
  for (int i = 1; i <= kShotCount; ++i) {
    const std::string name = "shot" + std::to_string(i) + ".png";
    ASSERT_EQ(testpics::Exists(replay / name), testpics::Exists(window / name)) << name;
    if (!testpics::Exists(window / name)) continue;
    ++shots;
    EXPECT_EQ(testpics::ReadBytes(replay / name), testpics::ReadBytes(window / name)) << name;
  }
  EXPECT_GT(shots, 0);
  EXPECT_EQ(windowStatus == kExitNotWritten, shots < kShotCount);
}

// The game itself starts about four seconds in, after the fades out of the title, into the
// menu, out of it and into the game.
const std::vector<Step> kGame = {
    {150, SDL_SCANCODE_U, "u"},          {4300, SDL_SCANCODE_RIGHT, nullptr},
    {4700, SDL_SCANCODE_RIGHT, nullptr}, {5000, SDL_SCANCODE_LEFT, nullptr},
    {5300, SDL_SCANCODE_P, "p"},         {5500, SDL_SCANCODE_RIGHT, nullptr},
    {5800, SDL_SCANCODE_P, "p"},         {6100, SDL_SCANCODE_RIGHT, nullptr},
    {6500, SDL_SCANCODE_LEFT, nullptr},
};

TEST(Replay, AGameEndedInTheMenuReplaysHeadlessFrameForFrame) {
  // Escape ends the game, and the key that closes the map leaves the menu.
  std::vector<Step> steps = kGame;
  steps.push_back({7000, SDL_SCANCODE_ESCAPE, nullptr});
  steps.push_back({8300, SDL_SCANCODE_L, "l"});
  PlayAndReplay(steps, false);
}

TEST(Replay, AGameEndedByClosingTheWindowReplaysToTheSameEndAndRecord) {
  std::vector<Step> steps = kGame;
  steps.push_back({6800, kCloseWindow, nullptr});
  PlayAndReplay(steps, true);
}

}  // namespace
