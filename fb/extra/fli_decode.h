// The FLI decoders, shared by the player and the examination: one frame's chunks decoded from
// an open DOS file into a frame and a colour table, each checked against its chunk and frame,
// so that whether a frame plays is decided in one place for both.
#pragma once
#include <cstdint>
#include <vector>

#include "fb/fb.h"
#include "fb/fb_state.h"

namespace fli {

// Where the decoders read a file and put what they decode. The player decodes into the back
// buffer and the display's colour table, through its chunk buffer in DOS memory, and keeps its
// decoding state in the library's record. The examination runs the very same decoders into
// copies of its own.
struct Decoding {
  uint16_t handle = 0;
  FbState* state = nullptr;      // chunk and packet fields
  uint8_t* frame = nullptr;      // 64,000 bytes
  uint16_t frameSegment = 0;     // the back buffer's segment, read into straight; 0: read into `frame`
  uint16_t chunkSegment = 0;     // the chunk buffer's segment; 0: read into `chunkData`
  uint8_t* chunkData = nullptr;  // the chunk buffer's 65,536 bytes
  uint8_t* colours = nullptr;    // for the examination: its colour table; null: the display's
};

// Reads `count` bytes of the file into `dst`: false when it gave fewer.
bool ReadExactly(uint16_t handle, void* dst, uint32_t count);

// A frame's header as the player takes it: the frame ends at its start plus its size, which
// must hold the header and stay inside the file.
struct FrameHeader {
  uint32_t size = 0;
  uint16_t type = 0, chunks = 0;
  int64_t end = 0;
};
// Reads the header of the frame at `frameStart` (the file position): false when the file ends
// inside it or its size does not hold it or passes the file's end.
bool ReadFrameHeader(uint16_t handle, int64_t frameStart, int64_t fileSize, FrameHeader* frame);

// Decodes the chunks of the picture frame `frame` that starts at `frameStart`, and leaves the
// file at the next frame: Played, or why the pass ends here. `facts`, when given, gets each
// chunk's header as it is read.
FliFrameVerdict DecodeFrameChunks(const Decoding& d, int64_t frameStart, const FrameHeader& frame,
                                  std::vector<FliChunkFacts>* facts);

}  // namespace fli
