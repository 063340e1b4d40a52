// The FLI format as the player reads it: the file's header, the frames and chunks after it, the
// chunk types it decodes and the limits it keeps to. The player, the examination and the tools
// that explain a file take these from here, so that what a tool says is what the player does.
#pragma once
#include <cstddef>
#include <cstdint>

#include "fb/frame.h"

namespace fli {

inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Le32(const uint8_t* p) { return Le16(p) | static_cast<uint32_t>(Le16(p + 2)) << 16; }

// The file's header: 128 bytes, the first frame right after it. Every field is little-endian.
constexpr uint32_t kHeaderBytes = 128;
constexpr int64_t kFirstFrame = kHeaderBytes;
constexpr size_t kSizeAt = 0;    // 32 bits: the file's size as its writer saw it
constexpr size_t kMagicAt = 4;   // the type word
constexpr size_t kFramesAt = 6;  // picture frames in a pass
constexpr size_t kWidthAt = 8;   // the player draws every frame as 320 x 200, whatever these say
constexpr size_t kHeightAt = 10;
constexpr size_t kSpeedAt = 16;  // retraces each frame is shown

constexpr uint16_t kMagic = 0xAF11;              // FLI, what the player plays
constexpr uint16_t kLaterVariantMagic = 0xAF12;  // the later variant, which it does not

struct FileHeader {
  uint32_t sizeField = 0;
  uint16_t magic = 0, frames = 0, width = 0, height = 0, speed = 0;
};
// The fields of a whole header of kHeaderBytes bytes.
inline FileHeader ReadFileHeader(const uint8_t* header) {
  FileHeader h;
  h.sizeField = Le32(header + kSizeAt);
  h.magic = Le16(header + kMagicAt);
  h.frames = Le16(header + kFramesAt);
  h.width = Le16(header + kWidthAt);
  h.height = Le16(header + kHeightAt);
  h.speed = Le16(header + kSpeedAt);
  return h;
}

// The player counts a pass in a signed word: a file of more frames plays none.
constexpr uint32_t kMostFramesInAPass = 32767;

// A frame: a 16-byte header (its size, the header included; its type; its chunk count), then
// its chunks. Only picture frames are decoded; a frame of another type (a prefix frame of
// settings before the first) is stepped over by its size.
constexpr uint32_t kFrameHeaderBytes = 16;
constexpr size_t kFrameSizeAt = 0;  // 32 bits
constexpr size_t kFrameTypeAt = 4;
constexpr size_t kFrameChunksAt = 6;
constexpr uint16_t kPictureFrame = 0xF1FA;
constexpr uint16_t kPrefixFrame = 0xF100;

// A chunk: a 6-byte header (its size, the header included; its type), then its data.
constexpr uint32_t kChunkHeaderBytes = 6;
constexpr size_t kChunkSizeAt = 0;  // 32 bits
constexpr size_t kChunkTypeAt = 4;
enum ChunkType : uint16_t { kColour64 = 11, kLineDelta = 12, kBlack = 13, kByteRun = 15, kCopy = 16 };

// The chunk types the player decodes; any other (the later variant's) ends the pass.
inline bool Handled(uint16_t type) {
  return type == kColour64 || type == kLineDelta || type == kBlack || type == kByteRun || type == kCopy;
}

// The data of a line-delta or byte-run chunk is read whole into the player's 64 KB chunk buffer;
// a copy chunk holds a whole frame.
constexpr uint32_t kChunkBufferBytes = 0x10000;
constexpr uint32_t kFrameBytes = kFbFrameBytes;

// Whether a chunk of `type` and `size` (its header included) fits `room` bytes left in its
// frame and can be decoded by its size: data that the chunk buffer holds, a whole frame for a
// copy. Checked before its decoder runs.
inline bool ChunkFits(uint16_t type, uint32_t size, int64_t room) {
  // No chunk is smaller than its own header; one that claims to be says nothing reliable.
  if (size < kChunkHeaderBytes || size > room) return false;
  if (type == kLineDelta || type == kByteRun) return size - kChunkHeaderBytes <= kChunkBufferBytes;
  if (type == kCopy)
    return size >= kChunkHeaderBytes + kFrameBytes;  // else it would read on into the next chunk
  return true;
}

}  // namespace fli
