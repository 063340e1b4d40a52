// libFuzzer target for the FLI player: the input is a whole file, played for two passes.
// Besides the sanitizers it checks what they cannot see inside the emulated memory: the back
// buffer's tail and the block right after the chunk buffer stay as they were; and the
// examination counts the frames the player decodes. The input is served to the library's
// file layer from memory, so that no input goes through the disk.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"
#include "tests/support/headless_library.h"

namespace {

constexpr const char* kName = "in.fli";
constexpr uint32_t kTailBytes = 65536 - 64000;  // the back buffer's unseen tail
constexpr uint32_t kGuardBytes = 4096;
// A pass of more frames is played this far only; the examination is then not compared.
constexpr int kMostFrames = 2000;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The library stays open for the whole run: every input is played on the same program.
  if (!testsupport::StartHeadlessProgram() || testsupport::OpenLibrary() == 0) abort();
  FbSetMode(0x13);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dosfile::ServeFromMemory(kName, data, size);
  static uint8_t tail[kTailBytes], guardBytes[kGuardBytes];
  static const bool patterns = [] {
    for (uint32_t i = 0; i < kTailBytes; ++i) tail[i] = static_cast<uint8_t>(64000 + i);
    std::memset(guardBytes, 0xA5, sizeof guardBytes);
    return true;
  }();
  (void)patterns;

  uint8_t* back = FbBackBuffer();
  std::memcpy(back + 64000, tail, kTailBytes);
  FliPlayer player;
  if (FbFliOpen(kName, player) == 0) abort();  // the file exists and memory is free
  const Segment guard = FbAllocBlock(kGuardBytes);
  std::memcpy(dosmem::Window(guard), guardBytes, kGuardBytes);

  // A pass: N frames and the 0 that ends it, or a frame that fails and ends it early. After
  // one that failed, with the file left inside a chunk, the next call starts again from the
  // first frame.
  const int frames = player.framesLeft < 0 ? 0 : player.framesLeft;
  const bool wholePass = frames <= kMostFrames;
  uint32_t played = 0;
  while (static_cast<int>(played) < std::min(frames, kMostFrames) && FbFliNextFrame(player) == 1) ++played;
  if (wholePass && static_cast<int>(played) == frames && FbFliNextFrame(player) != 0)
    abort();  // the 0 ending it
  if (wholePass && static_cast<int>(played) < frames) FbFliNextFrame(player);

  if (std::memcmp(back + 64000, tail, kTailBytes) != 0) abort();
  if (std::memcmp(dosmem::Window(guard), guardBytes, kGuardBytes) != 0) abort();
  FbFreeBlock(guard);
  FbFliClose(player);
  // The examination walks the same file with the player's own decoders: the same frames play.
  const FliExamination facts = FbFliExamine(kName);
  if (!facts.opened || facts.frames.size() > size / 16 + 1) abort();
  if (wholePass && facts.framesPlayed != played) abort();
  if (dosfile::OpenCount() != 0) abort();
  dosfile::ServeFromMemory("", nullptr, 0);
  return 0;
}
