// FLI animation playback: frames decoded one call at a time into the back buffer, colour
// chunks straight to the display's colour table.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fb/draw/short_runs.h"
#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "fb/fb_state.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"
#include "platform/machine/platform.h"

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

// Where the decoders read a file and put what they decode. The player decodes into the back
// buffer and the display's colour table, through its chunk buffer in DOS memory, and keeps its
// decoding state in the library's record. The examination runs the very same decoders into
// copies of its own, so that whether a frame plays is decided in one place for both.
struct Decoding {
  uint16_t handle = 0;
  FbState* state = nullptr;      // chunk and packet fields
  uint8_t* frame = nullptr;      // 64,000 bytes
  uint16_t frameSegment = 0;     // the back buffer's segment, read into straight; 0: read into `frame`
  uint16_t chunkSegment = 0;     // the chunk buffer's segment; 0: read into `chunkData`
  uint8_t* chunkData = nullptr;  // the chunk buffer's 65,536 bytes
  uint8_t* colours = nullptr;    // for the examination: its colour table; null: the display's
};

// Reads the chunk's data (its size minus the header) into the chunk buffer with one read. A
// size the 64 KB buffer cannot hold ends the frame: reading only part of it would leave the
// file inside the chunk and take its remaining bytes for the next chunk's header.
bool ReadChunkData(const Decoding& d, uint32_t* got) {
  const uint32_t size = d.state->ChunkSize - kChunkHeader;
  if (size > kChunkBufferBytes) return false;
  *got = d.chunkSegment != 0 ? dosfile::ReadToMemory(d.handle, d.chunkSegment, 0, size)
                             : dosfile::Read(d.handle, d.chunkData, size);
  return true;
}

bool DecodeColours(const Decoding& d) {
  FbState& s = *d.state;
  if (s.ChunkSize < kChunkHeader) return false;
  uint32_t left = s.ChunkSize - kChunkHeader;  // data bytes the chunk still holds
  uint8_t word[2];
  if (left < 2 || !ReadExactly(d.handle, word, 2)) return false;
  left -= 2;
  s.PacketCount = Le16(word);
  uint8_t display[platform::kPaletteBytes];
  uint8_t* table = d.colours != nullptr ? d.colours : display;
  if (d.colours == nullptr) platform::Current().ReadColours(table);
  int entry = 0;
  for (uint32_t p = 0; p < s.PacketCount; ++p) {
    uint8_t head[2];
    if (left < 2 || !ReadExactly(d.handle, head, 2)) return false;
    left -= 2;
    s.PacketSkip = head[0];
    s.PacketChange = head[1];
    const int count = s.PacketChange == 0 ? 256 : s.PacketChange;
    entry += s.PacketSkip;
    // A packet that would pass entry 255, or the end of its chunk, ends the frame before
    // any of its colours are set.
    const auto bytes = static_cast<uint32_t>(count * 3);
    if (entry + count > 256 || left < bytes) return false;
    if (!ReadExactly(d.handle, s.ColourBuffer, bytes)) return false;
    left -= bytes;
    std::memcpy(table + entry * 3, s.ColourBuffer, bytes);
    if (d.colours == nullptr) platform::Current().WriteColours(table);
    entry += count;
  }
  return true;
}

bool DecodeLineDelta(const Decoding& d) {
  uint32_t got = 0;
  if (!ReadChunkData(d, &got)) return false;
  // The packets are walked with one pointer checked against the data's end, by the same rules
  // as ChunkReader: a count or size that passes the end stops the frame where it stands.
  const uint8_t* p = d.chunkData;
  const uint8_t* const end = p + got;
  if (got < 4) return false;
  const uint16_t first = Le16(p), lines = Le16(p + 2);
  p += 4;
  uint8_t* frame = d.frame;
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

bool DecodeByteRun(const Decoding& d) {
  uint32_t got = 0;
  if (!ReadChunkData(d, &got)) return false;
  ChunkReader in(d.chunkData, got);
  uint8_t* frame = d.frame;
  // Every line of the frame is written (a stop half-way marks more than it wrote, which costs
  // only copying).
  if (frame == FbBackBuffer()) FbChangedAll();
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

bool DecodeCopy(const Decoding& d) {
  // A copy chunk too small for a whole frame would read on into the next chunk.
  if (d.state->ChunkSize < kChunkHeader + kFrameBytes) return false;
  const uint32_t got = d.frameSegment != 0 ? dosfile::ReadToMemory(d.handle, d.frameSegment, 0, kFrameBytes)
                                           : dosfile::Read(d.handle, d.frame, kFrameBytes);
  return got == kFrameBytes;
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
// packets did not use are stepped over. `facts`, when given, gets the chunk's header.
FliFrameVerdict DecodeChunk(const Decoding& d, int64_t* chunkStart, int64_t frameEnd,
                            std::vector<FliChunkFacts>* facts) {
  FbState& s = *d.state;
  uint8_t header[kChunkHeader];
  if (frameEnd - *chunkStart < static_cast<int64_t>(kChunkHeader) ||
      !ReadExactly(d.handle, header, kChunkHeader))
    return FliFrameVerdict::Malformed;
  s.ChunkSize = Le32(header);
  s.ChunkType = Le16(header + 4);
  if (facts != nullptr) {
    facts->push_back(
        FliChunkFacts{static_cast<uint32_t>(*chunkStart), s.ChunkSize, s.ChunkType, Handled(s.ChunkType)});
  }
  // Later variants' chunks are not handled: the frame ends here.
  if (!Handled(s.ChunkType)) return FliFrameVerdict::UnknownChunk;
  if (!ChunkFits(s.ChunkType, s.ChunkSize, frameEnd - *chunkStart)) return FliFrameVerdict::Malformed;
  bool decoded = false;
  switch (s.ChunkType) {
    case kColour64: decoded = DecodeColours(d); break;
    case kLineDelta: decoded = DecodeLineDelta(d); break;
    case kBlack:
      std::memset(d.frame, 0, kFrameBytes);
      if (d.frame == FbBackBuffer()) FbChangedAll();
      decoded = true;
      break;
    case kByteRun: decoded = DecodeByteRun(d); break;
    case kCopy: decoded = DecodeCopy(d); break;
  }
  if (!decoded) return FliFrameVerdict::BadData;
  *chunkStart += s.ChunkSize;
  const bool there = dosfile::Seek(d.handle, *chunkStart, dosfile::Whence::Start) == *chunkStart;
  return there ? FliFrameVerdict::Played : FliFrameVerdict::Malformed;
}

// Decodes the chunks of the picture frame `frame` that starts at `frameStart`, and leaves the
// file at the next frame: Played, or why the pass ends here.
FliFrameVerdict DecodeFrameChunks(const Decoding& d, int64_t frameStart, const FrameHeader& frame,
                                  std::vector<FliChunkFacts>* facts) {
  d.state->ChunkCount = frame.chunks;
  int64_t chunkStart = frameStart + kFrameHeader;
  for (uint32_t c = 0; c < frame.chunks; ++c) {
    const FliFrameVerdict verdict = DecodeChunk(d, &chunkStart, frame.end, facts);
    if (verdict != FliFrameVerdict::Played) return verdict;
  }
  return dosfile::Seek(d.handle, frame.end, dosfile::Whence::Start) == frame.end ? FliFrameVerdict::Played
                                                                                 : FliFrameVerdict::Malformed;
}

// Decodes the frame at the file position and leaves the file at the next frame. Frames of
// other types (a prefix frame of settings before the first) are stepped over by their size.
int16_t DecodeFrame(const FliPlayer& player) {
  const uint16_t handle = player.fileHandle;
  Decoding d;
  d.handle = handle;
  d.state = &gFb;
  d.frame = FbBackBuffer();
  d.frameSegment = gFb.BufferSegment;
  d.chunkSegment = player.buffer;
  d.chunkData = dosmem::Window(player.buffer);
  int64_t frameStart = dosfile::Seek(handle, 0, dosfile::Whence::Current);
  const int64_t fileSize = dosfile::Size(handle);
  while (frameStart >= 0) {
    FrameHeader frame;
    if (!ReadFrameHeader(handle, frameStart, fileSize, &frame)) return 0;
    if (frame.type == kFrameType)
      return DecodeFrameChunks(d, frameStart, frame, nullptr) == FliFrameVerdict::Played;
    frameStart = dosfile::Seek(handle, frame.end, dosfile::Whence::Start);
  }
  return 0;
}

}  // namespace

FliExamination FbFliExamine(const std::string& name) {
  FliExamination facts;
  const uint16_t handle = dosfile::OpenRead(name);
  if (handle == dosfile::kNoHandle) return facts;
  // The player's decoders, run into copies: a frame plays here exactly when it plays there.
  // Scratch that holds nothing from one call to the next: kept, so that examining a file
  // costs no allocation (a fuzzer examines hundreds of thousands).
  static FbState state;
  static uint8_t frameCopy[kFrameBytes], chunkCopy[kChunkBufferBytes], colours[platform::kPaletteBytes];
  state = FbState{};
  std::memset(colours, 0, sizeof colours);
  Decoding d;
  d.handle = handle;
  d.state = &state;
  d.frame = frameCopy;
  d.chunkData = chunkCopy;
  d.colours = colours;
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
  // The player counts a pass in a signed word: a count above 32,767 plays no frame.
  const uint32_t passFrames = facts.frameCount > 32767 ? 0 : facts.frameCount;
  while (facts.headerBytes == kFirstFrame && pictures < passFrames && frameStart < facts.fileSize) {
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
    frame.verdict = h.type == kFrameType ? DecodeFrameChunks(d, frameStart, h, &frame.chunks)
                                         : FliFrameVerdict::SteppedOver;
    facts.frames.push_back(frame);
    if (frame.verdict != FliFrameVerdict::Played && frame.verdict != FliFrameVerdict::SteppedOver) break;
    if (h.type == kFrameType) ++pictures;
    frameStart = h.end;
  }
  facts.framesPlayed = pictures;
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
