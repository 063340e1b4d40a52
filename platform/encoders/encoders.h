// The encoders the game writes its files and links with, below it so that it never learns who
// encodes: natively Debian's giflib and zlib (this folder), in the page the page's own GIF
// encoder, and no packer at all, for the page makes and reads its links itself with the
// browser's own zlib (platform/web/encoders/). Only the game links them; the library does not.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One frame as it goes into a GIF: a box of colour indices, where `transparent` (when not -1)
// leaves what the frame before showed, drawn over what was there.
struct GifFrame {
  bool first = false;  // the file's first frame: its colours are the file's own
  int left = 0, top = 0, width = 0, height = 0;
  const uint8_t* indices = nullptr;  // width x height, row by row
  int transparent = -1;
  // 768 eight-bit values: the first frame's (the file's colours), or a later frame's own when
  // they differ from the file's; nullptr for a later frame in the file's colours.
  const uint8_t* colours = nullptr;
  int delay = 0;  // hundredths of a second, at least 2
};

// A 320 x 200 GIF being written, looping for ever.
struct GifFile;
struct GifFileEnd {
  void operator()(GifFile* file) const;  // abandons a file not finished
};
using GifFileHandle = std::unique_ptr<GifFile, GifFileEnd>;

// Whether every frame must cover the whole picture (an encoder that places no boxes).
bool GifTakesOnlyWholeFrames();
// Creates `path` (relative to the current folder); nullptr with one line in `error`.
GifFileHandle CreateGif(const std::string& path, std::string* error);
// Adds a frame; `comment`, given with the first frame, is the file's note. Once a frame could
// not be written, the later ones are not either, and FinishGif says why.
void PutGifFrame(GifFile& file, const GifFrame& frame, const std::string& comment);
// Ends the file; true when all of it was written, else false with one line in `error`.
bool FinishGif(GifFile& file, std::string* error);

// The bytes of a link, packed as a zlib stream. Where links are made and read elsewhere (the
// page does it itself), `PacksBytes` is false at once, before anything is read, with the one
// line in `error` for one who asks to make a link (`making`) or to read one.
bool PacksBytes(bool making, std::string* error);
// The zlib stream of `bytes` at the tightest level; false when it cannot be made.
bool PackBytes(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* packed);
// What a whole zlib stream unpacks to, no more than `most` bytes; false with why in `error`, to
// follow "the replay link ": "cannot be unpacked", "unpacks to more than `most` bytes", or "is
// cut or damaged" for a stream that is cut, damaged or followed by other bytes.
bool UnpackBytes(const std::vector<uint8_t>& packed, size_t most, std::vector<uint8_t>* bytes,
                 std::string* error);

}  // namespace platform
