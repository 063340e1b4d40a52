// Speed of FLI decoding (a byte-run frame, then line deltas, every frame of a pass) and of
// drawing a 40-character line of 8 x 8 text.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "platform/dos/dos_memory.h"
#include "tests/fb/extra/fli_writer.h"
#include "tests/support/headless_library.h"
#include "tests/support/temp_folder.h"

namespace {

// The library open in mode 13h for one benchmark; a benchmark without it means nothing.
struct OpenLibrary {
  OpenLibrary() {
    if (!library.ok) std::abort();
    FbSetMode(0x13);
  }
  testsupport::HeadlessLibrary library;
};

void BM_FliDecodePass(benchmark::State& state) {
  OpenLibrary library;
  testsupport::TempFolder dir("gr_bench_");
  const std::string path = dir / "moving.fli";
  const int frames = 30;
  fliw::Save(path, fliw::Write(fliw::MovingPicture(frames)));
  FliPlayer player;
  if (FbFliOpen(path, player) == 0) std::abort();
  for (auto _ : state) {
    // One pass: every frame, then the call that ends the pass.
    int decoded = 0;
    while (FbFliNextFrame(player) == 1) ++decoded;
    if (decoded != frames) std::abort();
    benchmark::DoNotOptimize(FbBackBuffer()[32000]);
  }
  state.SetItemsProcessed(state.iterations() * frames);
  FbFliClose(player);
}
BENCHMARK(BM_FliDecodePass)->Unit(benchmark::kMillisecond);

void BM_DrawText40(benchmark::State& state) {
  OpenLibrary library;
  const Segment font = FbAllocBlock(1792);
  // Half the bits of every glyph set, so that both the test and the write are exercised.
  for (uint16_t i = 0; i < 1792; ++i) dosmem::Poke(font, i, static_cast<uint8_t>(i % 2 ? 0xAA : 0x55));
  const std::string line = "Gift Relay: forty characters of text ok.";
  for (auto _ : state) {
    FbDrawText(0, 96, 15, line, font, 0);
    benchmark::DoNotOptimize(FbBackBuffer()[96 * 320]);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_DrawText40);

}  // namespace
