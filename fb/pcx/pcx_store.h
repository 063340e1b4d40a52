// A PCX reading put into emulated DOS memory as the loader puts a picture: the image block's
// width and height words, then its pixels, at any segment:offset, wrapping in the window.
#pragma once
#include <cstdint>

#include "fb/fb.h"

namespace pcx {

// The loader's part after it accepted the header (`reading.loaderAccepts`): writes width and
// height at offset and offset + 2; then, when the 64 KB input block decoding needs can be had,
// the decoded pixels from offset + 4 on. Pixels the data did not reach keep what they held.
void StoreImageBlock(const PcxReading& reading, Segment segment, uint16_t offset);
// The palette of a reading that has one, each byte divided by 4 (0..255 to the colour table's
// 0..63), into the 768 bytes at segment:offset; nothing without one.
void StorePalette(const PcxReading& reading, Segment segment, uint16_t offset);

}  // namespace pcx
