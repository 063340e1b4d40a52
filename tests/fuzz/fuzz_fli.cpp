// libFuzzer target for the FLI player: the input is a whole file, played for two passes.
// Besides the sanitizers it checks what they cannot see inside the emulated memory: the back
// buffer's tail and the block right after the chunk buffer stay as they were.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "host/host.h"
#include "platform/dos_files.h"
#include "platform/dos_memory.h"

namespace {

std::string& Path() {
  static std::string path = [] {
    char pattern[] = "/tmp/fuzz_fli_XXXXXX";
    return std::string(mkdtemp(pattern)) + "/in.fli";
  }();
  return path;
}

void OpenOnce() {
  static bool open = false;
  if (open) return;
  dosmem::Reset();
  ResetFbState();
  host::ResetHost();
  platform::HostOptions o;
  o.headless = true;
  std::string e;
  if (!FbStartMachine(o, &e)) abort();
  int32_t keep = 65536;
  if (FbOpen(keep) == 0) abort();
  FbSetMode(0x13);
  open = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OpenOnce();
  FILE* f = std::fopen(Path().c_str(), "wb");
  if (f == nullptr) abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  uint8_t* back = FbBackBuffer();
  for (int i = 64000; i < 65536; ++i) back[i] = static_cast<uint8_t>(i);
  FliPlayer player;
  if (FbFliOpen(Path(), player) == 0) abort();  // the file exists and memory is free
  const Segment guard = FbAllocBlock(4096);
  dosmem::Fill(guard, 0, 0xA5, 4096);

  // Two passes: N frames and the 0 that ends each; a frame that fails ends its pass early.
  const int frames = player.framesLeft < 0 ? 0 : player.framesLeft;
  const int calls = 2 * (std::min(frames, 2000) + 1);
  for (int call = 0; call < calls; ++call) FbFliNextFrame(player);

  for (int i = 64000; i < 65536; ++i) {
    if (back[i] != static_cast<uint8_t>(i)) abort();
  }
  for (int i = 0; i < 4096; ++i) {
    if (dosmem::Peek(guard, static_cast<uint16_t>(i)) != 0xA5) abort();
  }
  FbFreeBlock(guard);
  FbFliClose(player);
  if (dosfile::OpenCount() != 0) abort();
  return 0;
}
