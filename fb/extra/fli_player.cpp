// FLI animation playback: frames decoded one call at a time into the back buffer, colour
// chunks straight to the display's colour table.
#include <cstdint>
#include <string>

#include "fb/core/named_file.h"
#include "fb/extra/fli_decode.h"
#include "fb/extra/fli_rules.h"
#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "fb/fb_state.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"

namespace {

// Decodes the frame at the file position and leaves the file at the next frame. Frames of
// other types (a prefix frame of settings before the first) are stepped over by their size.
int16_t DecodeFrame(const FliPlayer& player) {
  const uint16_t handle = player.fileHandle;
  fli::Decoding d;
  d.handle = handle;
  d.state = &gFb;
  d.frame = FbBackBuffer();
  d.frameSegment = gFb.BufferSegment;
  d.chunkSegment = player.buffer;
  d.chunkData = dosmem::Window(player.buffer);
  int64_t frameStart = dosfile::Seek(handle, 0, dosfile::Whence::Current);
  const int64_t fileSize = dosfile::Size(handle);
  while (frameStart >= 0) {
    fli::FrameHeader frame;
    if (!fli::ReadFrameHeader(handle, frameStart, fileSize, &frame)) return 0;
    if (frame.type == fli::kPictureFrame)
      return fli::DecodeFrameChunks(d, frameStart, frame, nullptr) == FliFrameVerdict::Played;
    frameStart = dosfile::Seek(handle, frame.end, dosfile::Whence::Start);
  }
  return 0;
}

}  // namespace

uint16_t FbFliOpen(const std::string& name, FliPlayer& player) {
  if (!FbReady()) return 0;
  if (!FbOpenNamedFile(name, 256)) return 0;
  const uint16_t handle = gFb.FileHandle;
  // A file shorter than its header leaves the fields 0: no frames, no delay.
  uint8_t word[2] = {0, 0};
  dosfile::Seek(handle, fli::kFramesAt, dosfile::Whence::Start);
  if (!fli::ReadExactly(handle, word, 2)) word[0] = word[1] = 0;
  gFb.AnimationFrames = fli::Le16(word);
  word[0] = word[1] = 0;
  dosfile::Seek(handle, fli::kSpeedAt, dosfile::Whence::Start);
  if (!fli::ReadExactly(handle, word, 2)) word[0] = word[1] = 0;
  gFb.AnimationSpeed = fli::Le16(word);
  dosfile::Seek(handle, fli::kFirstFrame, dosfile::Whence::Start);
  const Segment buffer = FbAllocBlock(0xFFFF);
  if (buffer == 0) {
    FbCloseFile();
    player = FliPlayer{1, gFb.AnimationSpeed, 0, 0};
    return 0;
  }
  // A count above 32,767 does not fit the record's signed word: such a file shows no frame.
  player = FliPlayer{static_cast<int16_t>(gFb.AnimationFrames), gFb.AnimationSpeed, handle, buffer};
  return buffer;
}

int16_t FbFliNextFrame(FliPlayer& player) {
  if (!FbReady() || player.buffer == 0) return 0;
  // A pass is N calls that each decode a frame, then one call that returns 0 without
  // reading. The word goes below 0 at that 0, so the call after it starts the next pass.
  if (player.framesLeft == 0) {
    player.framesLeft = -1;
    return 0;
  }
  if (player.framesLeft < 0) {
    player.framesLeft = static_cast<int16_t>(gFb.AnimationFrames);
    if (player.framesLeft <= 0) return 0;
    dosfile::Seek(player.fileHandle, fli::kFirstFrame, dosfile::Whence::Start);
  }
  --player.framesLeft;
  return DecodeFrame(player);
}

void FbFliDelay(FliPlayer& player) {
  if (!FbReady()) return;
  for (uint32_t i = 0; i < player.speed; ++i) FbWaitRetrace();
}

void FbFliClose(FliPlayer& player) {
  if (!FbReady() || player.buffer == 0) return;
  dosfile::Close(player.fileHandle);
  FbFreeBlock(player.buffer);
  // Ended, as after a failed open: closing it again must not close a file or free a block
  // that has since been handed out under the same number.
  player.fileHandle = 0;
  player.buffer = 0;
}
