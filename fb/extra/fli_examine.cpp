// The examination of an FLI file for tools: the header, and the frames of one pass walked and
// decoded by the player's own decoders into copies of their own, so that a frame plays here
// exactly when it plays there and nothing of the library is touched.
#include <cstdint>
#include <cstring>
#include <string>

#include "fb/extra/fli_decode.h"
#include "fb/extra/fli_rules.h"
#include "fb/fb.h"
#include "fb/fb_state.h"
#include "platform/dos/dos_files.h"
#include "platform/machine/platform.h"

FliExamination FbFliExamine(const std::string& name) {
  FliExamination facts;
  const uint16_t handle = dosfile::OpenRead(name);
  if (handle == dosfile::kNoHandle) return facts;
  // The player's decoders, run into copies: a frame plays here exactly when it plays there.
  // Scratch that holds nothing from one call to the next: kept, so that examining a file
  // costs no allocation (a fuzzer examines hundreds of thousands).
  static FbState state;
  static uint8_t frameCopy[fli::kFrameBytes], chunkCopy[fli::kChunkBufferBytes],
      colours[platform::kPaletteBytes];
  state = FbState{};
  std::memset(colours, 0, sizeof colours);
  fli::Decoding d;
  d.handle = handle;
  d.state = &state;
  d.frame = frameCopy;
  d.chunkData = chunkCopy;
  d.colours = colours;
  facts.opened = true;
  facts.fileSize = dosfile::Size(handle);
  uint8_t header[fli::kHeaderBytes] = {};
  facts.headerBytes = dosfile::Read(handle, header, sizeof header);
  const fli::FileHeader fields = fli::ReadFileHeader(header);
  facts.sizeField = fields.sizeField;
  facts.magic = fields.magic;
  facts.frameCount = fields.frames;
  facts.width = fields.width;
  facts.height = fields.height;
  facts.speed = fields.speed;
  // The frames of one pass as the player walks them: up to the frame count's pictures, with
  // the frames it steps over, and the one that ends the pass early if one does.
  int64_t frameStart = fli::kFirstFrame;
  uint32_t pictures = 0;
  // The player counts a pass in a signed word: a count above 32,767 plays no frame.
  const uint32_t passFrames = facts.frameCount > fli::kMostFramesInAPass ? 0 : facts.frameCount;
  while (facts.headerBytes == fli::kHeaderBytes && pictures < passFrames && frameStart < facts.fileSize) {
    FliFrameFacts frame;
    frame.offset = static_cast<uint32_t>(frameStart);
    fli::FrameHeader h;
    if (dosfile::Seek(handle, frameStart, dosfile::Whence::Start) != frameStart ||
        !fli::ReadFrameHeader(handle, frameStart, facts.fileSize, &h)) {
      frame.size = h.size;
      frame.type = h.type;
      frame.chunkCount = h.chunks;
      frame.verdict = FliFrameVerdict::Malformed;
      facts.frames.push_back(frame);
      break;
    }
    frame.size = h.size;
    frame.type = h.type;
    frame.chunkCount = h.chunks;
    frame.verdict = h.type == fli::kPictureFrame ? fli::DecodeFrameChunks(d, frameStart, h, &frame.chunks)
                                                 : FliFrameVerdict::SteppedOver;
    facts.frames.push_back(frame);
    if (frame.verdict != FliFrameVerdict::Played && frame.verdict != FliFrameVerdict::SteppedOver) break;
    if (h.type == fli::kPictureFrame) ++pictures;
    frameStart = h.end;
  }
  facts.framesPlayed = pictures;
  dosfile::Close(handle);
  return facts;
}
