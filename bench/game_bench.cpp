// Speed of the game: one play frame at level 10 with eleven gifts in flight, and the frames of
// the demo's play on the headless machine as fast as it goes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "fb/fb.h"
#include "game/globals.h"
#include "game/play.h"
#include "game/run_game.h"
#include "game/states.h"
#include "host/random.h"
#include "platform/command_line/options.h"
#include "platform/machine/platform.h"
#include "tests/support/headless_library.h"
#include "tests/support/temp_folder.h"

namespace {

Segment SolidBlock(int w, int h, uint8_t colour) {
  const Segment seg = FbAllocBlock(static_cast<uint16_t>(w * h + 4));
  FbPokeWord(seg, 0, static_cast<uint16_t>(w));
  FbPokeWord(seg, 2, static_cast<uint16_t>(h));
  for (int i = 0; i < w * h; ++i) FbPoke(seg, static_cast<uint16_t>(4 + i), colour);
  return seg;
}

// A demo at level 10, every one of its eleven slots holding a gift on the screen. On the
// headless machine the retrace wait only moves the virtual clock, so the time is the frame's work.
void BM_PlayFrameLevel10(benchmark::State& state) {
  if (!testsupport::StartHeadlessProgram()) return state.SkipWithError("no headless machine");
  ResetGame();
  testsupport::OpenLibrary();
  FbSetMode(19);
  FbClearColor(12);
  const int sizes[kSprites][2] = {{16, 16}, {16, 16}, {16, 16}, {16, 16}, {16, 32}, {8, 8}, {12, 8}};
  for (int k = 0; k < kSprites; ++k)
    G.SpriteSeg[k] = SolidBlock(sizes[k][0], sizes[k][1], static_cast<uint8_t>(k + 1));
  host::SeedRandom(1);
  G.Level = 10;
  G.DemoMode = 1;
  const Gift start[kPlaySlots] = {
      {1, 20, 80, 0.3f, 0, 0.3f, -3.3f},       {2, 70, 120, 0.3f, 1, 0.28f, -3.52f},
      {3, 90, 60, 0.275f, -2, 0.275f, -3.6f},  {4, 120, 140, 0.29f, 1.5f, 0.29f, -3.41f},
      {1, 140, 100, 0.3f, 0.5f, 0.3f, -3.3f},  {2, 165, 40, 0.28f, -1, 0.28f, -3.52f},
      {3, 180, 149, 0.275f, 1, 0.275f, -3.6f}, {4, 210, 120, 0.29f, 2, 0.29f, -3.41f},
      {1, 240, 150, 1.2f, 0, 0.3f, -3.3f},     {2, 280, 150, 1.2f, 0, 0.28f, -3.52f},
      {3, 300, 150, 1.2f, 0, 0.275f, -3.6f}};
  long frames = 0;
  for (auto _ : state) {
    // Gifts leave and come back behind the cursor; every few hundred frames the field is
    // filled again, and the score is kept from running out.
    if (frames++ % 256 == 0) {
      for (int i = 0; i < kPlaySlots; ++i) G.Gifts[i] = start[i];
      G.SpawnCursorX = -10;
    }
    G.Score = 100;
    benchmark::DoNotOptimize(PlayFrame());
  }
  state.SetItemsProcessed(state.iterations());
  testsupport::CloseProgram();
}
BENCHMARK(BM_PlayFrameLevel10);

// The pictures in a folder of their own, and a key script that starts the demo and, after
// `demoFrames` frames of its play, ends it and the program.
struct DemoRun {
  explicit DemoRun(long demoFrames) : dir("giftrelay-bench-") {
    const std::filesystem::path pictures = std::filesystem::path(GR_BINARY_DIR) / "pictures";
    for (const auto& entry : std::filesystem::directory_iterator(pictures))
      if (entry.path().extension() == ".pcx")
        std::filesystem::copy_file(entry.path(), std::filesystem::path(dir.path()) / entry.path().filename());
    std::ofstream keys(dir / "keys.txt");
    // The demo's first frame comes after the two fades of the game's start.
    keys << "450 d\n" << 580 + demoFrames << " Space\n" << 580 + demoFrames + 300 << " Esc\n";
    options.host.headless = true;
    options.host.directory = dir.path();
    options.host.keysFile = dir / "keys.txt";
  }
  double Seconds() const {
    const auto start = std::chrono::steady_clock::now();
    const int status = RunGame(options);
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    return status == platform::kExitOk ? taken.count() : -1;
  }
  testsupport::TempFolder dir;
  GameOptions options;
};

// The frames of the demo's play alone: two runs that differ only in how long the demo plays
// (start-up, title, fades, map and shutdown are the same in both), and the difference of their
// times over the difference of their frames. The long one plays on to level 10.
void BM_HeadlessDemoRun(benchmark::State& state) {
  constexpr long kShortDemo = 1000, kLongDemo = 21000;
  if (!std::filesystem::exists(std::filesystem::path(GR_BINARY_DIR) / "pictures" / "peli.pcx")) {
    state.SkipWithError("build the pictures target first");
    return;
  }
  const DemoRun shortRun(kShortDemo), longRun(kLongDemo);
  for (auto _ : state) {
    const double shortSeconds = shortRun.Seconds(), longSeconds = longRun.Seconds();
    if (shortSeconds < 0 || longSeconds < 0) {
      state.SkipWithError("the demo run did not end normally");
      break;
    }
    state.SetIterationTime(std::max(longSeconds - shortSeconds, 1e-9));
  }
  state.counters["demo_frames_per_second"] = benchmark::Counter(
      static_cast<double>(kLongDemo - kShortDemo), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HeadlessDemoRun)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
