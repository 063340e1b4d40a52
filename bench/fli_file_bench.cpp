// Speed of playing an animation from its file: every frame of a 384-frame 320 x 200 animation
// of small line-delta frames, with the DOS file layer's read buffer and without it, so that the
// cost of the system calls per frame shows.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "platform/dos_files.h"
#include "tests/fb/extra/fli_writer.h"
#include "tests/support/headless_library.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kFrames = 384;

// A 12 x 12 square crossing a still background: a byte-run first frame, then line deltas of
// about a dozen short rows each.
fliw::Animation SmallDeltas() {
  auto picture = [](int t) {
    fliw::Bytes f(fliw::kFrameBytes);
    for (int i = 0; i < fliw::kFrameBytes; ++i)
      f[i] = static_cast<uint8_t>(16 + (i % 320 + i / 320) / 16 % 8);
    const int sx = (t * 3) % (320 - 12), sy = 20 + (t / 2) % 160;
    for (int y = sy; y < sy + 12; ++y)
      for (int x = sx; x < sx + 12; ++x) f[y * 320 + x] = static_cast<uint8_t>(100 + t % 8);
    return f;
  };
  fliw::Animation a;
  a.speed = 1;
  fliw::Bytes previous = picture(0);
  a.frames.push_back({{fliw::RampColours(), fliw::ByteRun(previous.data())}, {}});
  for (int t = 1; t < kFrames; ++t) {
    fliw::Bytes next = picture(t);
    a.frames.push_back({{fliw::LineDelta(previous.data(), next.data())}, {}});
    previous = next;
  }
  return a;
}

// Argument 1: reads through the buffer (as the library runs); 0: straight from the kernel.
void BM_FliFileFrame(benchmark::State& state) {
  testsupport::HeadlessLibrary library;
  if (!library.ok) std::abort();
  FbSetMode(0x13);
  testsupport::TempFolder dir("gr_bench_");
  const std::string path = dir / "small.fli";
  fliw::Save(path, fliw::Write(SmallDeltas()));
  dosfile::SetReadBuffering(state.range(0) != 0);
  FliPlayer player;
  if (FbFliOpen(path, player) == 0) std::abort();
  for (auto _ : state) {
    // One pass: every frame, then the call that ends the pass.
    int decoded = 0;
    while (FbFliNextFrame(player) == 1) ++decoded;
    if (decoded != kFrames) std::abort();
    benchmark::DoNotOptimize(FbBackBuffer()[32000]);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  // Seconds per frame, shown in the unit Google Benchmark picks.
  state.counters["per_frame"] = benchmark::Counter(
      kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(state.range(0) ? "buffered reads" : "unbuffered reads");
  FbFliClose(player);
  dosfile::SetReadBuffering(true);
}
BENCHMARK(BM_FliFileFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
