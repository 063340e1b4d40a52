// Speed of FLI decoding (a byte-run frame, then line deltas, every frame of a pass) and of
// drawing a 40-character line of 8 x 8 text.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "host/host.h"
#include "platform/dos_memory.h"
#include "tests/fb/extra/fli_writer.h"

namespace {

void OpenLibrary() {
  dosmem::Reset();
  ResetFbState();
  host::ResetHost();
  platform::HostOptions o;
  o.headless = true;
  std::string e;
  if (!FbStartMachine(o, &e)) std::abort();
  int32_t keep = 65536;
  if (FbOpen(keep) == 0) std::abort();
  FbSetMode(0x13);
}

void CloseLibrary() {
  FbClose();
  FbStopMachine();
}

void BM_FliDecodePass(benchmark::State& state) {
  OpenLibrary();
  char pattern[] = "/tmp/gr_bench_XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string path = dir + "/moving.fli";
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
  CloseLibrary();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FliDecodePass)->Unit(benchmark::kMillisecond);

void BM_DrawText40(benchmark::State& state) {
  OpenLibrary();
  const Segment font = FbAllocBlock(1792);
  // Half the bits of every glyph set, so that both the test and the write are exercised.
  for (uint16_t i = 0; i < 1792; ++i) dosmem::Poke(font, i, static_cast<uint8_t>(i % 2 ? 0xAA : 0x55));
  const std::string line = "Gift Relay: forty characters of text ok.";
  for (auto _ : state) {
    FbDrawText(0, 96, 15, line, font, 0);
    benchmark::DoNotOptimize(FbBackBuffer()[96 * 320]);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(line.size()));
  CloseLibrary();
}
BENCHMARK(BM_DrawText40);

}  // namespace
