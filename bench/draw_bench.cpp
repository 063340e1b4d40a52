// Speed of the drawing operations the game leans on, of the resized and turned images and of
// filled triangles.
#include <benchmark/benchmark.h>

#include "fb/fb.h"
#include "platform/dos/dos_memory.h"
#include "tests/support/headless_library.h"

namespace {

// The library open on the headless machine, with one w x h image block filled with a pattern.
class Library {
 public:
  Library(uint16_t w, uint16_t h) {
    if (!library_.ok) return;
    image_ = FbAllocBlock(static_cast<uint16_t>(4u + uint32_t{w} * h));
    ok_ = image_ != 0;
    dosmem::PokeWord(image_, 0, w);
    dosmem::PokeWord(image_, 2, h);
    for (uint32_t k = 0; k < uint32_t{w} * h; ++k)
      dosmem::Poke(image_, static_cast<uint16_t>(4 + k), static_cast<uint8_t>(k * 7));
  }
  bool Ok() const { return ok_; }
  Segment Image() const { return image_; }

 private:
  testsupport::HeadlessLibrary library_;
  bool ok_ = false;
  Segment image_ = 0;
};

void BM_PutImage16x16(benchmark::State& state) {
  Library lib(16, 16);
  if (!lib.Ok()) return state.SkipWithError("library did not open");
  int16_t x = 0;
  for (auto _ : state) {
    FbPutImage(x, 100, lib.Image(), 0);
    x = static_cast<int16_t>((x + 17) % 300);
  }
}
BENCHMARK(BM_PutImage16x16);

void BM_PutImage320x200(benchmark::State& state) {
  Library lib(320, 200);
  if (!lib.Ok()) return state.SkipWithError("library did not open");
  for (auto _ : state) {
    FbPutImage(0, 0, lib.Image(), 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PutImage320x200);

// Keyed with 0, which a seventh of the pattern's pixels are.
void BM_PutImageTransparent16x16(benchmark::State& state) {
  Library lib(16, 16);
  if (!lib.Ok()) return state.SkipWithError("library did not open");
  int16_t x = 0;
  for (auto _ : state) {
    FbPutImageTransparent(x, 100, lib.Image(), 0, 0);
    benchmark::ClobberMemory();
    x = static_cast<int16_t>((x + 17) % 300);
  }
}
BENCHMARK(BM_PutImageTransparent16x16);

void BM_FillBox16x16(benchmark::State& state) {
  Library lib(1, 1);
  if (!lib.Ok()) return state.SkipWithError("library did not open");
  for (auto _ : state) FbFillBox(100, 100, 16, 16, 0);
}
BENCHMARK(BM_FillBox16x16);

void BM_FillBoxWholeFrame(benchmark::State& state) {
  Library lib(1, 1);
  if (!lib.Ok()) return state.SkipWithError("library did not open");
  for (auto _ : state) FbFillBox(0, 0, 320, 200, 0);
}
BENCHMARK(BM_FillBoxWholeFrame);

void BM_ScaleImage64x64To128x128(benchmark::State& state) {
  Library lib(64, 64);
  if (!lib.Ok()) return state.SkipWithError("library did not open");
  for (auto _ : state) FbScaleImage(96, 36, 128, 128, lib.Image(), 0);
}
BENCHMARK(BM_ScaleImage64x64To128x128);

void BM_RotateImage64x64(benchmark::State& state) {
  Library lib(64, 64);
  if (!lib.Ok()) return state.SkipWithError("library did not open");
  float angle = 0.0f;
  for (auto _ : state) {
    FbRotateImage(160, 100, angle, lib.Image(), 0);
    angle += 0.01f;
  }
}
BENCHMARK(BM_RotateImage64x64);

// A large triangle whose edges' fractions never reach a half (all their heights odd), and one
// whose long and lower edges (5/6 and -13/12) do, so that their sums are rounded one by one.
void BM_FillTriangle(benchmark::State& state) {
  Library lib(1, 1);
  if (!lib.Ok()) return state.SkipWithError("library did not open");
  const bool halves = state.range(0) != 0;
  const FbPoint a{20, 5}, b{300, 65}, c = halves ? FbPoint{170, 185} : FbPoint{171, 186};
  for (auto _ : state) FbFillTriangle(a, b, c, 9);
}
BENCHMARK(BM_FillTriangle)->Arg(0)->Arg(1);

}  // namespace
