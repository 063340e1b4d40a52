// libFuzzer target for the FLI player: the input is a whole file, played for two passes.
// Besides the sanitizers it checks what they cannot see inside the emulated memory: the back
// buffer's tail and the block right after the chunk buffer stay as they were.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "platform/dos_files.h"
#include "platform/dos_memory.h"
#include "tests/support/headless_library.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string& Path() {
  static const testsupport::TempFolder folder("fuzz_fli_");
  static const std::string path = folder / "in.fli";
  return path;
}

// The library stays open for the whole run: every input is played on the same program.
void OpenOnce() {
  static bool open = false;
  if (open) return;
  if (!testsupport::StartHeadlessProgram() || testsupport::OpenLibrary() == 0) abort();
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
  // The examination walks the same file by the player's rules and closes it again.
  const FliExamination facts = FbFliExamine(Path());
  if (!facts.opened || facts.frames.size() > size / 16 + 1) abort();
  if (dosfile::OpenCount() != 0) abort();
  return 0;
}
