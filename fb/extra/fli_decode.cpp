// The FLI decoders: each chunk type's, and the walk through a frame's chunks that picks them.
#include "fb/extra/fli_decode.h"

#include <algorithm>
#include <cstring>

#include "fb/draw/short_runs.h"
#include "fb/extra/fli_rules.h"
#include "fb/fb_internal.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"
#include "platform/machine/platform.h"

namespace fli {
namespace {

constexpr int kRow = kFbWidth;
constexpr int kRows = kFbHeight;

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
bool ReadChunkData(const Decoding& d, uint32_t* got) {
  const uint32_t size = d.state->ChunkSize - kChunkHeaderBytes;
  if (size > kChunkBufferBytes) return false;
  *got = d.chunkSegment != 0 ? dosfile::ReadToMemory(d.handle, d.chunkSegment, 0, size)
                             : dosfile::Read(d.handle, d.chunkData, size);
  return true;
}

bool DecodeColours(const Decoding& d) {
  FbState& s = *d.state;
  if (s.ChunkSize < kChunkHeaderBytes) return false;
  uint32_t left = s.ChunkSize - kChunkHeaderBytes;  // data bytes the chunk still holds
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
  if (d.state->ChunkSize < kChunkHeaderBytes + kFrameBytes) return false;
  const uint32_t got = d.frameSegment != 0 ? dosfile::ReadToMemory(d.handle, d.frameSegment, 0, kFrameBytes)
                                           : dosfile::Read(d.handle, d.frame, kFrameBytes);
  return got == kFrameBytes;
}

// Decodes the chunk at `*chunkStart` and leaves the file at its end: the chunk's start plus its
// size, whatever its decoder read, so that a pad byte after an odd-length chunk or bytes its
// packets did not use are stepped over. `facts`, when given, gets the chunk's header.
FliFrameVerdict DecodeChunk(const Decoding& d, int64_t* chunkStart, int64_t frameEnd,
                            std::vector<FliChunkFacts>* facts) {
  FbState& s = *d.state;
  uint8_t header[kChunkHeaderBytes];
  if (frameEnd - *chunkStart < static_cast<int64_t>(kChunkHeaderBytes) ||
      !ReadExactly(d.handle, header, kChunkHeaderBytes))
    return FliFrameVerdict::Malformed;
  s.ChunkSize = Le32(header + kChunkSizeAt);
  s.ChunkType = Le16(header + kChunkTypeAt);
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

}  // namespace

bool ReadExactly(uint16_t handle, void* dst, uint32_t count) {
  return dosfile::Read(handle, dst, count) == count;
}

bool ReadFrameHeader(uint16_t handle, int64_t frameStart, int64_t fileSize, FrameHeader* frame) {
  uint8_t header[kFrameHeaderBytes];
  if (!ReadExactly(handle, header, sizeof header)) return false;
  frame->size = Le32(header + kFrameSizeAt);
  frame->type = Le16(header + kFrameTypeAt);
  frame->chunks = Le16(header + kFrameChunksAt);
  frame->end = frameStart + frame->size;
  return frame->size >= kFrameHeaderBytes && frame->end <= fileSize;
}

FliFrameVerdict DecodeFrameChunks(const Decoding& d, int64_t frameStart, const FrameHeader& frame,
                                  std::vector<FliChunkFacts>* facts) {
  d.state->ChunkCount = frame.chunks;
  int64_t chunkStart = frameStart + kFrameHeaderBytes;
  for (uint32_t c = 0; c < frame.chunks; ++c) {
    const FliFrameVerdict verdict = DecodeChunk(d, &chunkStart, frame.end, facts);
    if (verdict != FliFrameVerdict::Played) return verdict;
  }
  return dosfile::Seek(d.handle, frame.end, dosfile::Whence::Start) == frame.end ? FliFrameVerdict::Played
                                                                                 : FliFrameVerdict::Malformed;
}

}  // namespace fli
