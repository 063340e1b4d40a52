// The one PCX reader: the header check, the run-length decode and the palette, from bytes in
// memory. Everything else that reads a PCX file (the file operations, the examination, the
// game's checks, the tools) reads what this gives.
#include <algorithm>
#include <cstring>

#include "fb/fb.h"
#include "fb/pcx/pcx_rules.h"

namespace {

uint16_t WordAt(const uint8_t* bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The loader's header check: the four identifying bytes in order, then Xmax and Ymax. A file
// that ends inside the limits fails: it would otherwise be sized by the previous picture's.
bool CheckHeader(const uint8_t* bytes, size_t size, PcxReading* r) {
  static constexpr PcxRefusal kAt[4] = {PcxRefusal::NotPcx, PcxRefusal::Version, PcxRefusal::Encoding,
                                        PcxRefusal::BitsPerPixel};
  for (size_t i = 0; i < 4; ++i) {
    r->byteFound = i < size;
    r->found = r->byteFound ? bytes[i] : 0;
    if (!r->byteFound || r->found != pcx::kHeaderStart[i]) {
      r->refusal = kAt[i];
      r->expected = pcx::kHeaderStart[i];
      return false;
    }
  }
  if (size < pcx::kLimitsOffset + 4) {
    r->refusal = PcxRefusal::NoLimits;
    return false;
  }
  r->width = static_cast<uint16_t>(WordAt(bytes, pcx::kLimitsOffset) + 1);
  r->height = static_cast<uint16_t>(WordAt(bytes, pcx::kLimitsOffset + 2) + 1);
  r->pixelCount = uint32_t{r->width} * r->height;
  return true;
}

// The run-length decode of the data after the header as one stream: a byte with both top bits
// set repeats the next byte (its low six bits) times, any other byte is one pixel. Rows are not
// tracked; a run that would pass `count` is cut there, and a run byte with no value after it
// writes nothing. Stops at `count` pixels or at the end of the bytes, whichever comes first.
std::vector<uint8_t> Decode(const uint8_t* data, size_t size, uint16_t count) {
  std::vector<uint8_t> pixels(count);
  size_t in = 0, out = 0;
  while (out < count && in < size) {
    const uint8_t b = data[in++];
    if (b < 0xC0) {
      pixels[out++] = b;
      continue;
    }
    if (in == size) break;
    const size_t n = std::min<size_t>(b & 0x3F, count - out);
    std::memset(pixels.data() + out, data[in++], n);
    out += n;
  }
  pixels.resize(out);
  return pixels;
}

}  // namespace

PcxReading FbReadPcx(const uint8_t* bytes, size_t size) {
  PcxReading r;
  if (size > pcx::kPaletteBytes) {
    r.paletteMarkerAt = static_cast<int64_t>(size - pcx::kPaletteBytes - 1);
    r.paletteMarker = bytes[r.paletteMarkerAt];
    r.hasPalette = r.paletteMarker == pcx::kPaletteMarker;
    if (r.hasPalette) r.palette.assign(bytes + size - pcx::kPaletteBytes, bytes + size);
  }
  if (!CheckHeader(bytes, size, &r)) return r;
  r.loaderAccepts = true;
  // 16 bits on purpose: a picture of more than 65,535 pixels cannot be held, and its count wraps.
  const auto count = static_cast<uint16_t>(r.pixelCount);
  if (size > pcx::kDataOffset) r.pixels = Decode(bytes + pcx::kDataOffset, size - pcx::kDataOffset, count);
  if (size >= pcx::kHeaderBytes) {
    r.xmin = WordAt(bytes, pcx::kOriginOffset);
    r.ymin = WordAt(bytes, pcx::kOriginOffset + 2);
    r.planes = bytes[pcx::kPlanesAt];
    r.bytesPerLine = WordAt(bytes, pcx::kBytesPerLineAt);
  }
  if (size < pcx::kHeaderBytes) {
    r.refusal = PcxRefusal::ShortHeader;
  } else if (r.pixelCount == 0) {
    r.refusal = PcxRefusal::NoPixels;
  } else if (r.pixelCount > 0xFFFF) {
    r.refusal = PcxRefusal::TooManyPixels;
  } else if (r.planes != 1) {
    r.refusal = PcxRefusal::Planes;
  } else if (r.bytesPerLine != r.width) {
    r.refusal = PcxRefusal::BytesPerLine;
  } else if (r.pixels.size() < r.pixelCount) {
    r.refusal = PcxRefusal::DataEnds;
  } else {
    r.refusal = PcxRefusal::None;
  }
  return r;
}
