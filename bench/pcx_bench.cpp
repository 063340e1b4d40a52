// Speed of loading a full-screen PCX picture, and of the frame flip against a plain copy of
// the same 64,000 bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "fb/memory.h"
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

// A flip of a frame changed all over, as after a clear or a full-screen picture: the whole
// 64,000 bytes are copied.
void BM_FbFlip(benchmark::State& state) {
  HeadlessLibrary library;
  if (!library.ok) {
    state.SkipWithError("no library");
    return;
  }
  FbClearColor(7);
  for (auto _ : state) {
    FbChangedAll();
    FbFlip();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_FbFlip);

// A play frame's drawing and flip: a dozen 16 x 16 sprites put, then the flip of what they
// changed.
void BM_FbFlipAfterSprites(benchmark::State& state) {
  HeadlessLibrary library;
  if (!library.ok) return state.SkipWithError("no library");
  const Segment sprite = FbAllocBlock(4 + 256);
  FbPokeWord(sprite, 0, 16);
  FbPokeWord(sprite, 2, 16);
  FbClearColor(7);
  FbFlip();
  int16_t shift = 0;
  for (auto _ : state) {
    for (int k = 0; k < 12; ++k)
      FbPutImage(static_cast<int16_t>((k * 53 + shift) % 300), static_cast<int16_t>(40 + (k % 4) * 40),
                 sprite, 0);
    shift = static_cast<int16_t>((shift + 3) % 300);
    FbFlip();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FbFlipAfterSprites);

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
