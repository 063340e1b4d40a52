// Speed of playing an animation from its file: every frame of a 384-frame 320 x 200 animation
// of small line-delta frames, with the DOS file layer's read buffer and without it, so that the
// cost of the system calls per frame shows.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "platform/dos/dos_files.h"
#include "tests/fb/extra/fli_writer.h"
#include "tests/fb/extra/sample_animations.h"
#include "tests/support/headless_library.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kFrames = benchdata::kAnimationFrames;
using benchdata::SmallDeltas;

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

// One frame per iteration, looping over the whole animation as a player does: the cases the
// peer library's benchmarks run the same way. Argument 0: the small line-delta frames; 1: the
// sparse frames, most of them empty.
void BM_FliFrame(benchmark::State& state) {
  testsupport::HeadlessLibrary library;
  if (!library.ok) std::abort();
  FbSetMode(0x13);
  testsupport::TempFolder dir("gr_bench_");
  const std::string path = dir / "animation.fli";
  fliw::Save(path, fliw::Write(state.range(0) == 0 ? SmallDeltas() : benchdata::SparseFrames()));
  FliPlayer player;
  if (FbFliOpen(path, player) == 0) std::abort();
  for (auto _ : state) {
    // The call after the last frame ends the pass and the next one starts it again.
    if (FbFliNextFrame(player) != 1 && FbFliNextFrame(player) != 1) std::abort();
    benchmark::DoNotOptimize(FbBackBuffer()[32000]);
  }
  FbFliClose(player);
  state.SetLabel(state.range(0) == 0 ? "small line deltas" : "sparse frames");
}
BENCHMARK(BM_FliFrame)->Arg(0)->Arg(1);

}  // namespace
