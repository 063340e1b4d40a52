// Speed of the game: one play frame at level 10 with eleven gifts in flight, and a whole demo
// run on the headless machine as fast as it goes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "fb/fb.h"
#include "game/game.h"
#include "game/globals.h"
#include "game/states.h"
#include "host/host.h"
#include "platform/options.h"
#include "platform/platform.h"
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
  for (int k = 0; k < kSprites; ++k) G.SpriteSeg[k] = SolidBlock(sizes[k][0], sizes[k][1], static_cast<uint8_t>(k + 1));
  host::SeedRandom(1);
  G.Level = 10;
  G.DemoMode = 1;
  const Gift start[kPlaySlots] = {
      {1, 20, 80, 0.3f, 0, 0.3f, -3.3f},      {2, 70, 120, 0.3f, 1, 0.28f, -3.52f},
      {3, 90, 60, 0.275f, -2, 0.275f, -3.6f}, {4, 120, 140, 0.29f, 1.5f, 0.29f, -3.41f},
      {1, 140, 100, 0.3f, 0.5f, 0.3f, -3.3f}, {2, 165, 40, 0.28f, -1, 0.28f, -3.52f},
      {3, 180, 149, 0.275f, 1, 0.275f, -3.6f}, {4, 210, 120, 0.29f, 2, 0.29f, -3.41f},
      {1, 240, 150, 1.2f, 0, 0.3f, -3.3f},    {2, 280, 150, 1.2f, 0, 0.28f, -3.52f},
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

// From start-up through the title into a demo of `kDemoFrames` frames, then out through the menu.
void BM_HeadlessDemoRun(benchmark::State& state) {
  constexpr long kDemoFrames = 5000;
  const std::filesystem::path pictures = std::filesystem::path(GR_BINARY_DIR) / "pictures";
  if (!std::filesystem::exists(pictures / "peli.pcx")) {
    state.SkipWithError("build the pictures target first");
    return;
  }
  const testsupport::TempFolder dir("giftrelay-bench-");
  for (const auto& entry : std::filesystem::directory_iterator(pictures))
    if (entry.path().extension() == ".pcx") std::filesystem::copy_file(entry.path(), std::filesystem::path(dir.path()) / entry.path().filename());
  {
    std::ofstream keys(dir / "keys.txt");
    // The demo's first frame comes after the two fades of the game's start.
    keys << "450 d\n" << 580 + kDemoFrames << " Space\n" << 580 + kDemoFrames + 300 << " Esc\n";
  }
  GameOptions options;
  options.host.headless = true;
  options.host.directory = dir.path();
  options.host.keysFile = dir / "keys.txt";
  for (auto _ : state) {
    if (RunGame(options) != platform::kExitOk) {
      state.SkipWithError("the demo run did not end normally");
      break;
    }
  }
  state.counters["demo_frames_per_second"] =
      benchmark::Counter(static_cast<double>(kDemoFrames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HeadlessDemoRun)->Unit(benchmark::kMillisecond);

}  // namespace
