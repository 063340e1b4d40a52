// The cases the library's speed goals are set for, each compared with a memcpy of 64,000
// bytes by speed_table: resizing, turning, the keyed copy of a whole frame, one fade step,
// and FLI frames that change a little.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <numbers>
#include <string>

#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "platform/dos/dos_memory.h"
#include "tests/fb/extra/fli_writer.h"
#include "tests/support/headless_library.h"
#include "tests/support/temp_folder.h"

namespace {

// The library open in mode 13h with one w x h image of varied pixels, some of them colour 0.
class Library {
 public:
  Library(uint16_t w, uint16_t h) {
    if (!library_.ok) std::abort();
    FbSetMode(0x13);
    image_ = FbAllocBlock(static_cast<uint16_t>(4u + uint32_t{w} * h));
    if (image_ == 0) std::abort();
    dosmem::PokeWord(image_, 0, w);
    dosmem::PokeWord(image_, 2, h);
    for (uint32_t k = 0; k < uint32_t{w} * h; ++k)
      dosmem::Poke(image_, static_cast<uint16_t>(4 + k), static_cast<uint8_t>(k * 7 % 23));
  }
  Segment Image() const { return image_; }

 private:
  testsupport::HeadlessLibrary library_;
  Segment image_ = 0;
};

void BM_GoalScale160x100To320x200(benchmark::State& state) {
  Library lib(160, 100);
  for (auto _ : state) {
    FbScaleImage(0, 0, 320, 200, lib.Image(), 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GoalScale160x100To320x200);

void BM_GoalScale16x16To32x32(benchmark::State& state) {
  Library lib(16, 16);
  int16_t x = 0;
  for (auto _ : state) {
    FbScaleImage(x, 80, 32, 32, lib.Image(), 0);
    benchmark::ClobberMemory();
    x = static_cast<int16_t>((x + 17) % 280);
  }
}
BENCHMARK(BM_GoalScale16x16To32x32);

// A whole turn in 256 steps, as the peer library's angles go.
void BM_GoalRotate16x16(benchmark::State& state) {
  Library lib(16, 16);
  int step = 0;
  for (auto _ : state) {
    FbRotateImage(160, 100, static_cast<float>(step) * (2 * std::numbers::pi_v<float> / 256), lib.Image(), 0);
    benchmark::ClobberMemory();
    step = (step + 1) % 256;
  }
}
BENCHMARK(BM_GoalRotate16x16);

void BM_GoalPutTransparent320x200(benchmark::State& state) {
  Library lib(320, 200);
  for (auto _ : state) {
    FbPutImageTransparent(0, 0, lib.Image(), 0, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GoalPutTransparent320x200);

void BM_GoalFadeStep(benchmark::State& state) {
  Library lib(1, 1);
  FbGreyPalette();
  int steps = 0;
  for (auto _ : state) {
    FbFadeStep();
    // Back to full colour now and then, so most steps have values to lower.
    if (++steps % 64 == 0) FbGreyPalette();
  }
}
BENCHMARK(BM_GoalFadeStep);

// A black first frame, then frames in which a 16 x 16 square moves by one pixel: each a
// line delta of 17 short rows.
fliw::Animation SmallChanges(int frames) {
  fliw::Animation a;
  a.frames.push_back(fliw::Frame{{fliw::RampColours(), fliw::Black()}, {}});
  auto picture = [](int t) {
    fliw::Bytes f(fliw::kFrameBytes, 0);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        f[(60 + t % 100 + y) * fliw::kWidth + 20 + t + x] = static_cast<uint8_t>(x + y + 1);
    return f;
  };
  fliw::Bytes previous(fliw::kFrameBytes, 0);
  for (int t = 0; t + 1 < frames; ++t) {
    fliw::Bytes next = picture(t);
    a.frames.push_back(fliw::Frame{{fliw::LineDelta(previous.data(), next.data())}, {}});
    previous = next;
  }
  return a;
}

void BM_GoalFliSmallDeltaFrame(benchmark::State& state) {
  Library lib(1, 1);
  testsupport::TempFolder dir("gr_bench_");
  const std::string path = dir / "small.fli";
  fliw::Save(path, fliw::Write(SmallChanges(200)));
  FliPlayer player;
  if (FbFliOpen(path, player) == 0) std::abort();
  for (auto _ : state) {
    // The call after the last frame ends the pass and the next one starts it again.
    if (FbFliNextFrame(player) != 1 && FbFliNextFrame(player) != 1) std::abort();
    benchmark::ClobberMemory();
  }
  FbFliClose(player);
}
BENCHMARK(BM_GoalFliSmallDeltaFrame);

}  // namespace
