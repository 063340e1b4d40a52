// The peer library's side of the speed table: the same cases as the library's benchmarks, each
// through Allegro 4.4's own calls on memory bitmaps of 8 bits a pixel (no graphics driver; a
// 320 x 200 memory bitmap stands for the screen). Built only for `make bench`, only when
// Debian's liballegro4-dev is there; neither the game nor the library links it.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fb/extra/sample_animations.h"
#include "tests/support/temp_folder.h"

// The peer's FLI player asks the timer module for a tick at the animation's speed when it opens
// a file (it paces nothing by itself: the caller waits on the ticks). Without a system driver
// there is no timer to ask, so these stand in for its two calls; decoding is untouched.
extern "C" int install_int_ex(void (*)(void), long) { return 0; }
extern "C" void remove_int(void (*)(void)) {}

namespace {

const std::string kPicture = std::string(GR_SOURCE_DIR) + "/tests/fixtures/pcx/pil_320x200.pcx";

// Allegro set up once, with no system and no graphics driver: only its bitmap, file and
// palette functions.
void StartAllegro() {
  static const bool started = [] {
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) std::abort();
    set_color_depth(8);
    set_color_conversion(COLORCONV_NONE);
    return true;
  }();
  (void)started;
}

// A w x h bitmap of varied pixels, some of them colour 0 (the peer's transparent colour), as the
// library's benchmarks fill their images.
BITMAP* Pattern(int w, int h) {
  StartAllegro();
  BITMAP* b = create_bitmap(w, h);
  if (b == nullptr) std::abort();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->line[y][x] = static_cast<unsigned char>((y * w + x) * 7 % 23);
  return b;
}

// The back buffer and the memory bitmap that stands for the screen.
struct Frames {
  Frames() : back(Pattern(320, 200)), screen(Pattern(320, 200)) {}
  ~Frames() {
    destroy_bitmap(back);
    destroy_bitmap(screen);
  }
  BITMAP* back;
  BITMAP* screen;
};

void BM_PeerLoadPcx320x200(benchmark::State& state) {
  StartAllegro();
  PALETTE pal;
  for (auto _ : state) {
    BITMAP* b = load_pcx(kPicture.c_str(), pal);
    if (b == nullptr) return state.SkipWithError("no picture");
    benchmark::DoNotOptimize(b->line[100][100]);
    destroy_bitmap(b);
  }
}
BENCHMARK(BM_PeerLoadPcx320x200);

void BM_PeerFlip(benchmark::State& state) {
  Frames f;
  for (auto _ : state) {
    blit(f.back, f.screen, 0, 0, 0, 0, 320, 200);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PeerFlip);

// The same memcpy as the library's side, so that each program's run has its own yardstick.
void BM_PeerMemcpy64000(benchmark::State& state) {
  std::vector<uint8_t> from(64000, 7), to(64000);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PeerMemcpy64000);

void BM_PeerPut320x200(benchmark::State& state) {
  Frames f;
  BITMAP* image = Pattern(320, 200);
  for (auto _ : state) {
    blit(image, f.back, 0, 0, 0, 0, 320, 200);
    benchmark::ClobberMemory();
  }
  destroy_bitmap(image);
}
BENCHMARK(BM_PeerPut320x200);

void BM_PeerPut16x16(benchmark::State& state) {
  Frames f;
  BITMAP* image = Pattern(16, 16);
  int x = 0;
  for (auto _ : state) {
    blit(image, f.back, 0, 0, x, 100, 16, 16);
    benchmark::ClobberMemory();
    x = (x + 17) % 300;
  }
  destroy_bitmap(image);
}
BENCHMARK(BM_PeerPut16x16);

void BM_PeerPutKeyed320x200(benchmark::State& state) {
  Frames f;
  BITMAP* image = Pattern(320, 200);
  for (auto _ : state) {
    draw_sprite(f.back, image, 0, 0);
    benchmark::ClobberMemory();
  }
  destroy_bitmap(image);
}
BENCHMARK(BM_PeerPutKeyed320x200);

void BM_PeerPutKeyed16x16(benchmark::State& state) {
  Frames f;
  BITMAP* image = Pattern(16, 16);
  int x = 0;
  for (auto _ : state) {
    draw_sprite(f.back, image, x, 100);
    benchmark::ClobberMemory();
    x = (x + 17) % 300;
  }
  destroy_bitmap(image);
}
BENCHMARK(BM_PeerPutKeyed16x16);

void BM_PeerClear(benchmark::State& state) {
  Frames f;
  for (auto _ : state) {
    clear_bitmap(f.back);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PeerClear);

void BM_PeerScale160x100To320x200(benchmark::State& state) {
  Frames f;
  BITMAP* image = Pattern(160, 100);
  for (auto _ : state) {
    stretch_blit(image, f.back, 0, 0, 160, 100, 0, 0, 320, 200);
    benchmark::ClobberMemory();
  }
  destroy_bitmap(image);
}
BENCHMARK(BM_PeerScale160x100To320x200);

void BM_PeerScale16x16To32x32(benchmark::State& state) {
  Frames f;
  BITMAP* image = Pattern(16, 16);
  int x = 0;
  for (auto _ : state) {
    stretch_blit(image, f.back, 0, 0, 16, 16, x, 80, 32, 32);
    benchmark::ClobberMemory();
    x = (x + 17) % 280;
  }
  destroy_bitmap(image);
}
BENCHMARK(BM_PeerScale16x16To32x32);

// A whole turn in 256 steps: the peer's angles are 256ths of a turn in 16.16 fixed point.
void BM_PeerRotate16x16(benchmark::State& state) {
  Frames f;
  BITMAP* image = Pattern(16, 16);
  int step = 0;
  for (auto _ : state) {
    rotate_sprite(f.back, image, 160 - 8, 100 - 8, itofix(step));
    benchmark::ClobberMemory();
    step = (step + 1) % 256;
  }
  destroy_bitmap(image);
}
BENCHMARK(BM_PeerRotate16x16);

void BM_PeerText40(benchmark::State& state) {
  Frames f;
  const char* line = "Gift Relay: forty characters of text ok.";
  for (auto _ : state) {
    textout_ex(f.back, font, line, 0, 96, 15, -1);
    benchmark::DoNotOptimize(f.back->line[96][0]);
  }
}
BENCHMARK(BM_PeerText40);

// One step of a fade to black: the palette a step further on, then set as the colour table.
void BM_PeerFadeStep(benchmark::State& state) {
  StartAllegro();
  PALETTE full, black, now;
  for (int i = 0; i < PAL_SIZE; ++i) {
    full[i].r = full[i].g = full[i].b = static_cast<unsigned char>(i / 4);
    black[i].r = black[i].g = black[i].b = 0;
  }
  int pos = 64;
  for (auto _ : state) {
    fade_interpolate(full, black, now, pos, 0, PAL_SIZE - 1);
    set_palette(now);
    benchmark::ClobberMemory();
    pos = pos == 0 ? 64 : pos - 1;
  }
}
BENCHMARK(BM_PeerFadeStep);

// Every frame of an animation from its file, one frame per iteration, looping. Argument 0: the
// small line-delta frames; 1: the sparse frames, most of them empty.
void BM_PeerFliFrame(benchmark::State& state) {
  StartAllegro();
  testsupport::TempFolder dir("gr_bench_");
  const std::string path = dir / "animation.fli";
  fliw::Save(path, fliw::Write(state.range(0) == 0 ? benchdata::SmallDeltas() : benchdata::SparseFrames()));
  if (open_fli(path.c_str()) != FLI_OK) return state.SkipWithError("the peer did not open the animation");
  for (auto _ : state) {
    if (next_fli_frame(1) != FLI_OK) {
      state.SkipWithError("the peer did not play a frame");
      break;
    }
    benchmark::DoNotOptimize(fli_bitmap->line[100][100]);
  }
  close_fli();
}
BENCHMARK(BM_PeerFliFrame)->Arg(0)->Arg(1);

}  // namespace
