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

// The fields of as much of the header as there is: the rest read as 0.
PcxHeader HeaderFields(const uint8_t* bytes, size_t size) {
  uint8_t h[pcx::kHeaderBytes] = {};
  std::memcpy(h, bytes, std::min(size, pcx::kHeaderBytes));
  PcxHeader f;
  f.manufacturer = h[0];
  f.version = h[1];
  f.encoding = h[2];
  f.bitsPerPixel = h[3];
  f.xmin = WordAt(h, pcx::kOriginOffset);
  f.ymin = WordAt(h, pcx::kOriginOffset + 2);
  f.xmax = WordAt(h, pcx::kLimitsOffset);
  f.ymax = WordAt(h, pcx::kLimitsOffset + 2);
  f.planes = h[pcx::kPlanesAt];
  f.bytesPerLine = WordAt(h, pcx::kBytesPerLineAt);
  return f;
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
  r->width = static_cast<uint16_t>(r->header.xmax + 1);
  r->height = static_cast<uint16_t>(r->header.ymax + 1);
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
  if (size > 0) r.header = HeaderFields(bytes, size);
  r.wholeHeader = size >= pcx::kHeaderBytes;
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
  if (!r.wholeHeader) {
    r.refusal = PcxRefusal::ShortHeader;
  } else if (r.pixelCount == 0) {
    r.refusal = PcxRefusal::NoPixels;
  } else if (r.pixelCount > 0xFFFF) {
    r.refusal = PcxRefusal::TooManyPixels;
  } else if (r.header.planes != 1) {
    r.refusal = PcxRefusal::Planes;
  } else if (r.header.bytesPerLine != r.width) {
    r.refusal = PcxRefusal::BytesPerLine;
  } else if (r.pixels.size() < r.pixelCount) {
    r.refusal = PcxRefusal::DataEnds;
  } else {
    r.refusal = PcxRefusal::None;
  }
  return r;
}
