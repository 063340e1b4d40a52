// FLI animation playback: frames decoded one call at a time into the back buffer, colour
// chunks straight to the display's colour table.
#include <algorithm>
#include <cstring>

#include "fb/draw/short_runs.h"
#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "platform/dos_files.h"
#include "platform/dos_memory.h"
#include "platform/platform.h"

namespace {

constexpr int64_t kFirstFrame = 128;
constexpr uint32_t kFrameHeader = 16;
constexpr uint16_t kFrameType = 0xF1FA;
constexpr uint32_t kChunkHeader = 6;
constexpr int kRow = kFbWidth;
constexpr int kRows = kFbHeight;
constexpr uint32_t kFrameBytes = kFbFrameBytes;
constexpr uint32_t kChunkBufferBytes = 0x10000;

enum ChunkType : uint16_t { kColour64 = 11, kLineDelta = 12, kBlack = 13, kByteRun = 15, kCopy = 16 };

bool ReadExactly(uint16_t handle, void* dst, uint32_t count) {
  return dosfile::Read(handle, dst, count) == count;
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | static_cast<uint32_t>(Le16(p + 2)) << 16; }

// Reads what a chunk read into the chunk buffer holds and nothing past it: every decoder
// below takes its bytes from here, so a size, count or offset that points past the data
// ends the frame instead of reading stale or foreign memory.
class ChunkReader {
 public:
  ChunkReader(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}
  bool Byte(uint8_t* b) {
    if (at_ >= size_) return false;
    *b = data_[at_++];
    return true;
  }
  bool Word(uint16_t* w) {
    if (size_ - at_ < 2) return false;
    *w = Le16(data_ + at_);
    at_ += 2;
    return true;
  }
  // `count` bytes in place, or null when fewer are left.
  const uint8_t* Take(uint32_t count) {
    if (size_ - at_ < count) return nullptr;
    const uint8_t* p = data_ + at_;
    at_ += count;
    return p;
  }

 private:
  const uint8_t* data_;
  uint32_t size_;
  uint32_t at_ = 0;
};

// Writes a run of pixels into one row, cut at the row's end: packets that pass column 319
// lose their tail rather than spill into the next row.
void PutRun(uint8_t* row, int x, const uint8_t* src, int count) {
  if (x >= kRow) return;
  fbdraw::CopyShort(row + x, src, static_cast<size_t>(std::min(count, kRow - x)));
}

void FillRun(uint8_t* row, int x, uint8_t value, int count) {
  if (x >= kRow) return;
  fbdraw::FillShort(row + x, value, static_cast<size_t>(std::min(count, kRow - x)));
}

// Reads the chunk's data (its size minus the header) into the chunk buffer with one read. A
// size the 64 KB buffer cannot hold ends the frame: reading only part of it would leave the
// file inside the chunk and take its remaining bytes for the next chunk's header.
bool ReadChunkData(const FliPlayer& player, uint32_t* got) {
  const uint32_t size = gFb.ChunkSize - kChunkHeader;
  if (size > kChunkBufferBytes) return false;
  *got = dosfile::ReadToMemory(player.fileHandle, player.buffer, 0, size);
  return true;
}

bool DecodeColours(const FliPlayer& player) {
  if (gFb.ChunkSize < kChunkHeader) return false;
  uint32_t left = gFb.ChunkSize - kChunkHeader;  // data bytes the chunk still holds
  uint8_t word[2];
  if (left < 2 || !ReadExactly(player.fileHandle, word, 2)) return false;
  left -= 2;
  gFb.PacketCount = Le16(word);
  uint8_t table[platform::kPaletteBytes];
  platform::Current().ReadColours(table);
  int entry = 0;
  for (uint32_t p = 0; p < gFb.PacketCount; ++p) {
    uint8_t head[2];
    if (left < 2 || !ReadExactly(player.fileHandle, head, 2)) return false;
    left -= 2;
    gFb.PacketSkip = head[0];
    gFb.PacketChange = head[1];
    const int count = gFb.PacketChange == 0 ? 256 : gFb.PacketChange;
    entry += gFb.PacketSkip;
    // A packet that would pass entry 255, or the end of its chunk, ends the frame before
    // any of its colours are set.
    const auto bytes = static_cast<uint32_t>(count * 3);
    if (entry + count > 256 || left < bytes) return false;
    if (!ReadExactly(player.fileHandle, gFb.ColourBuffer, bytes)) return false;
    left -= bytes;
    std::memcpy(table + entry * 3, gFb.ColourBuffer, bytes);
    platform::Current().WriteColours(table);
    entry += count;
  }
  return true;
}

bool DecodeLineDelta(const FliPlayer& player) {
  uint32_t got = 0;
  if (!ReadChunkData(player, &got)) return false;
  // The packets are walked with one pointer checked against the data's end, by the same rules
  // as ChunkReader: a count or size that passes the end stops the frame where it stands.
  const uint8_t* p = dosmem::Window(player.buffer);
  const uint8_t* const end = p + got;
  if (got < 4) return false;
  const uint16_t first = Le16(p), lines = Le16(p + 2);
  p += 4;
  uint8_t* frame = FbBackBuffer();
  for (uint32_t i = 0; i < lines; ++i) {
    const uint32_t y = first + i;
    if (y >= static_cast<uint32_t>(kRows)) return false;
    uint8_t* row = frame + y * kRow;
    if (p == end) return false;
    const uint8_t packets = *p++;
    int x = 0;
    // Each packet starts at or right of the one before: the line changes at most the span from
    // the first packet's start to the last one's end, which is marked for the flip as it goes.
    int changedFrom = kRow;
    for (int k = 0; k < packets; ++k) {
      if (end - p < 2) return false;
      x += p[0];
      if (k == 0) changedFrom = x;
      const auto z = static_cast<int8_t>(p[1]);
      p += 2;
      if (z >= 0) {
        if (end - p < z) return false;
        PutRun(row, x, p, z);
        p += z;
        x += z;
      } else {
        if (p == end) return false;
        FillRun(row, x, *p++, -z);
        x -= z;
      }
      if (changedFrom < kRow && x > changedFrom)
        FbChanges().MarkRow(static_cast<int>(y),
                            platform::FrameChanges::Pieces(static_cast<uint32_t>(changedFrom),
                                                           static_cast<uint32_t>(std::min(x, kRow) - 1)));
    }
  }
  return true;
}

bool DecodeByteRun(const FliPlayer& player) {
  uint32_t got = 0;
  if (!ReadChunkData(player, &got)) return false;
  ChunkReader in(dosmem::Window(player.buffer), got);
  uint8_t* frame = FbBackBuffer();
  // Every line of the frame is written (a stop half-way marks more than it wrote, which costs
  // only copying).
  FbChangedAll();
  for (int y = 0; y < kRows; ++y) {
    uint8_t* row = frame + y * kRow;
    uint8_t ignoredCount = 0;  // the line's packet count; the line ends by its width instead
    if (!in.Byte(&ignoredCount)) return false;
    int x = 0;
    while (x < kRow) {
      uint8_t sizeByte = 0;
      if (!in.Byte(&sizeByte)) return false;
      const auto z = static_cast<int8_t>(sizeByte);
      if (z > 0) {
        uint8_t value = 0;
        if (!in.Byte(&value)) return false;
        FillRun(row, x, value, z);
        x += z;
      } else if (z < 0) {
        const uint8_t* src = in.Take(static_cast<uint32_t>(-z));
        if (src == nullptr) return false;
        PutRun(row, x, src, -z);
        x -= z;
      }
      // A size byte of 0 writes nothing; it still uses up a byte, so a line of them ends
      // when the chunk's data does.
    }
  }
  return true;
}

bool DecodeCopy(const FliPlayer& player) {
  // A copy chunk too small for a whole frame would read on into the next chunk.
  if (gFb.ChunkSize < kChunkHeader + kFrameBytes) return false;
  return dosfile::ReadToMemory(player.fileHandle, gFb.BufferSegment, 0, kFrameBytes) == kFrameBytes;
}

bool Handled(uint16_t type) {
  return type == kColour64 || type == kLineDelta || type == kBlack || type == kByteRun || type == kCopy;
}

// Whether a chunk of `type` and `size` (its header included) fits `room` bytes left in its
// frame and can be decoded by its size: data that the 64 KB chunk buffer holds, a whole frame
// for a copy. Checked before its decoder runs, and by the examination.
bool ChunkFits(uint16_t type, uint32_t size, int64_t room) {
  // No chunk is smaller than its own header; one that claims to be says nothing reliable.
  if (size < kChunkHeader || size > room) return false;
  if (type == kLineDelta || type == kByteRun) return size - kChunkHeader <= kChunkBufferBytes;
  if (type == kCopy) return size >= kChunkHeader + kFrameBytes;  // else it would read on into the next chunk
  return true;
}

// A frame's header as the player takes it: the frame ends at its start plus its size, which
// must hold the header and stay inside the file.
struct FrameHeader {
  uint32_t size = 0;
  uint16_t type = 0, chunks = 0;
  int64_t end = 0;
};

bool ReadFrameHeader(uint16_t handle, int64_t frameStart, int64_t fileSize, FrameHeader* frame) {
  uint8_t header[kFrameHeader];
  if (!ReadExactly(handle, header, sizeof header)) return false;
  frame->size = Le32(header);
  frame->type = Le16(header + 4);
  frame->chunks = Le16(header + 6);
  frame->end = frameStart + frame->size;
  return frame->size >= kFrameHeader && frame->end <= fileSize;
}

// Decodes the chunk at `*chunkStart` and leaves the file at its end: the chunk's start plus its
// size, whatever its decoder read, so that a pad byte after an odd-length chunk or bytes its
// packets did not use are stepped over.
bool DecodeChunk(const FliPlayer& player, int64_t* chunkStart, int64_t frameEnd) {
  if (frameEnd - *chunkStart < static_cast<int64_t>(kChunkHeader)) return false;
  uint8_t header[kChunkHeader];
  if (!ReadExactly(player.fileHandle, header, kChunkHeader)) return false;
  gFb.ChunkSize = Le32(header);
  gFb.ChunkType = Le16(header + 4);
  // Later variants' chunks are not handled: the frame ends here.
  if (!Handled(gFb.ChunkType) || !ChunkFits(gFb.ChunkType, gFb.ChunkSize, frameEnd - *chunkStart))
    return false;
  bool decoded = false;
  switch (gFb.ChunkType) {
    case kColour64: decoded = DecodeColours(player); break;
    case kLineDelta: decoded = DecodeLineDelta(player); break;
    case kBlack:
      FbClear();
      decoded = true;
      break;
    case kByteRun: decoded = DecodeByteRun(player); break;
    case kCopy: decoded = DecodeCopy(player); break;
  }
  if (!decoded) return false;
  *chunkStart += gFb.ChunkSize;
  return dosfile::Seek(player.fileHandle, *chunkStart, dosfile::Whence::Start) == *chunkStart;
}

// Decodes the frame at the file position and leaves the file at the next frame. Frames of
// other types (a prefix frame of settings before the first) are stepped over by their size.
int16_t DecodeFrame(const FliPlayer& player) {
  const uint16_t handle = player.fileHandle;
  int64_t frameStart = dosfile::Seek(handle, 0, dosfile::Whence::Current);
  const int64_t fileSize = dosfile::Size(handle);
  while (frameStart >= 0) {
    FrameHeader frame;
    if (!ReadFrameHeader(handle, frameStart, fileSize, &frame)) return 0;
    if (frame.type == kFrameType) {
      gFb.ChunkCount = frame.chunks;
      int64_t chunkStart = frameStart + kFrameHeader;
      for (uint32_t c = 0; c < gFb.ChunkCount; ++c) {
        if (!DecodeChunk(player, &chunkStart, frame.end)) return 0;
      }
      return dosfile::Seek(handle, frame.end, dosfile::Whence::Start) == frame.end ? 1 : 0;
    }
    frameStart = dosfile::Seek(handle, frame.end, dosfile::Whence::Start);
  }
  return 0;
}

// The examination's walk over one frame's chunks: their headers only, by the player's rules.
FliFrameVerdict ExamineChunks(uint16_t handle, int64_t frameStart, const FrameHeader& frame,
                              FliFrameFacts* facts) {
  int64_t chunkStart = frameStart + kFrameHeader;
  for (uint32_t c = 0; c < frame.chunks; ++c) {
    uint8_t header[kChunkHeader];
    if (frame.end - chunkStart < static_cast<int64_t>(kChunkHeader) ||
        dosfile::Seek(handle, chunkStart, dosfile::Whence::Start) != chunkStart ||
        !ReadExactly(handle, header, kChunkHeader)) {
      return FliFrameVerdict::Malformed;
    }
    FliChunkFacts chunk;
    chunk.offset = static_cast<uint32_t>(chunkStart);
    chunk.size = Le32(header);
    chunk.type = Le16(header + 4);
    chunk.handled = Handled(chunk.type);
    facts->chunks.push_back(chunk);
    if (!chunk.handled) return FliFrameVerdict::UnknownChunk;
    if (!ChunkFits(chunk.type, chunk.size, frame.end - chunkStart)) return FliFrameVerdict::Malformed;
    chunkStart += chunk.size;
  }
  return FliFrameVerdict::Played;
}

}  // namespace

FliExamination FbFliExamine(const std::string& name) {
  FliExamination facts;
  const uint16_t handle = dosfile::OpenRead(name);
  if (handle == dosfile::kNoHandle) return facts;
  facts.opened = true;
  facts.fileSize = dosfile::Size(handle);
  uint8_t header[kFirstFrame] = {};
  facts.headerBytes = dosfile::Read(handle, header, sizeof header);
  facts.sizeField = Le32(header);
  facts.magic = Le16(header + 4);
  facts.frameCount = Le16(header + 6);
  facts.width = Le16(header + 8);
  facts.height = Le16(header + 10);
  facts.speed = Le16(header + 16);
  // The frames of one pass as the player walks them: up to the frame count's pictures, with
  // the frames it steps over, and the one that ends the pass early if one does.
  int64_t frameStart = kFirstFrame;
  uint32_t pictures = 0;
  while (facts.headerBytes == kFirstFrame && pictures < facts.frameCount && frameStart < facts.fileSize) {
    FliFrameFacts frame;
    frame.offset = static_cast<uint32_t>(frameStart);
    FrameHeader h;
    if (dosfile::Seek(handle, frameStart, dosfile::Whence::Start) != frameStart ||
        !ReadFrameHeader(handle, frameStart, facts.fileSize, &h)) {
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
    frame.verdict =
        h.type == kFrameType ? ExamineChunks(handle, frameStart, h, &frame) : FliFrameVerdict::SteppedOver;
    facts.frames.push_back(frame);
    if (frame.verdict == FliFrameVerdict::UnknownChunk || frame.verdict == FliFrameVerdict::Malformed) break;
    if (h.type == kFrameType) ++pictures;
    frameStart = h.end;
  }
  dosfile::Close(handle);
  return facts;
}

uint16_t FbFliOpen(const std::string& name, FliPlayer& player) {
  if (!FbReady()) return 0;
  if (!FbOpenNamedFile(name, 256)) return 0;
  const uint16_t handle = gFb.FileHandle;
  // A file shorter than its header leaves the fields 0: no frames, no delay.
  uint8_t word[2] = {0, 0};
  dosfile::Seek(handle, 6, dosfile::Whence::Start);
  if (!ReadExactly(handle, word, 2)) word[0] = word[1] = 0;
  gFb.AnimationFrames = Le16(word);
  word[0] = word[1] = 0;
  dosfile::Seek(handle, 16, dosfile::Whence::Start);
  if (!ReadExactly(handle, word, 2)) word[0] = word[1] = 0;
  gFb.AnimationSpeed = Le16(word);
  dosfile::Seek(handle, kFirstFrame, dosfile::Whence::Start);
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
    dosfile::Seek(player.fileHandle, kFirstFrame, dosfile::Whence::Start);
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
