// The PCX layout the reader and the file operations share: where the fields lie and what the
// loader takes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pcx {

constexpr uint8_t kHeaderStart[4] = {0x0A, 0x05, 0x01, 0x08};  // maker, version 5, RLE, 8 bits
constexpr size_t kLimitsOffset = 8;                            // Xmax, then Ymax
constexpr size_t kOriginOffset = 4;                            // Xmin, then Ymin
constexpr size_t kDataOffset = 128;
constexpr uint8_t kPaletteMarker = 0x0C;
constexpr size_t kPaletteBytes = 768;
constexpr size_t kPlanesAt = 65;
constexpr size_t kBytesPerLineAt = 66;
constexpr size_t kHeaderBytes = 128;
// The loader's input block: decoding needs it free beside the destination.
constexpr uint16_t kInputBytes = 65535;

}  // namespace pcx
