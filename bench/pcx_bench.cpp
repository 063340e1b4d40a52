// Speed of loading a full-screen PCX picture, and of the frame flip against a plain copy of
// the same 64,000 bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "fb/fb.h"
#include "host/host.h"
#include "platform/dos_memory.h"

namespace {

// The library open on a fresh headless machine for the length of one benchmark.
struct OpenLibrary {
  OpenLibrary() {
    dosmem::Reset();
    ResetFbState();
    host::ResetHost();
    platform::HostOptions options;
    options.headless = true;
    std::string error;
    ok = FbStartMachine(options, &error);
    const int32_t keep = 65536;
    ok = ok && FbOpen(keep) != 0;
  }
  ~OpenLibrary() {
    FbClose();
    FbStopMachine();
  }
  bool ok = false;
};

const std::string kPicture = std::string(GR_SOURCE_DIR) + "/tests/fixtures/pcx/pil_320x200.pcx";

// As the game loads its screens: straight into the back buffer with the header at FFFCh.
void BM_LoadPcx320x200(benchmark::State& state) {
  OpenLibrary library;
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
  OpenLibrary library;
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
