// Speed of loading a full-screen PCX picture, and of the frame flip against a plain copy of
// the same 64,000 bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "fb/fb.h"
#include "tests/support/headless_library.h"

namespace {

using testsupport::HeadlessLibrary;

const std::string kPicture = std::string(GR_SOURCE_DIR) + "/tests/fixtures/pcx/pil_320x200.pcx";

// As the game loads its screens: straight into the back buffer with the header at FFFCh.
void BM_LoadPcx320x200(benchmark::State& state) {
  HeadlessLibrary library;
  if (!library.ok || FbPcxSize(kPicture) != 64004) {
    state.SkipWithError("no library or no picture");
    return;
  }
  for (auto _ : state) {
    FbLoadPcx(kPicture, FbBufferSegment(), 0xFFFC);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_LoadPcx320x200);

void BM_FbFlip(benchmark::State& state) {
  HeadlessLibrary library;
  if (!library.ok) {
    state.SkipWithError("no library");
    return;
  }
  FbClearColor(7);
  for (auto _ : state) {
    FbFlip();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_FbFlip);

void BM_FbClear(benchmark::State& state) {
  HeadlessLibrary library;
  if (!library.ok) return state.SkipWithError("no library");
  for (auto _ : state) {
    FbClear();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FbClear);

// The floor for the flip: the same bytes copied between two host buffers.
void BM_Memcpy64000(benchmark::State& state) {
  std::vector<uint8_t> from(64000, 7), to(64000);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_Memcpy64000);

}  // namespace
