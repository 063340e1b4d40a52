// The one writer of test PCX files: a header with the fields real files vary in, encoded data as
// given (or pixels run-length encoded), and a palette after its marker when one is given.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

namespace testsupport {

// The header fields real files vary in; the rest of the 128 bytes are zero. Bytes per line 0
// stands for the width (Xmax + 1).
struct PcxHeader {
  uint8_t maker = 0x0A, version = 5, encoding = 1, bits = 8;
  uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  uint8_t planes = 1;
  uint16_t bytesPerLine = 0;
};

// A header for a picture of width x height (each taken in 16 bits: width 0 is Xmax 65535).
inline PcxHeader PcxSized(uint16_t width, uint16_t height) {
  PcxHeader h;
  h.xmax = static_cast<uint16_t>(width - 1);
  h.ymax = static_cast<uint16_t>(height - 1);
  return h;
}

// A file of the header, the encoded `data`, and when `palette` is non-empty the 0Ch marker and
// those bytes.
inline std::vector<uint8_t> PcxFile(const PcxHeader& h, const std::vector<uint8_t>& data,
                                    const std::vector<uint8_t>& palette = {}) {
  std::vector<uint8_t> b(128, 0);
  auto word = [&b](size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  b[0] = h.maker;
  b[1] = h.version;
  b[2] = h.encoding;
  b[3] = h.bits;
  word(4, h.xmin);
  word(6, h.ymin);
  word(8, h.xmax);
  word(10, h.ymax);
  b[65] = h.planes;
  word(66, h.bytesPerLine ? h.bytesPerLine : static_cast<uint16_t>(h.xmax + 1));
  b.insert(b.end(), data.begin(), data.end());
  if (!palette.empty()) {
    b.push_back(0x0C);
    b.insert(b.end(), palette.begin(), palette.end());
  }
  return b;
}

// Pixels as an encoder writes them: runs of up to 63 equal pixels, and a pixel of C0h..FFh
// always as a run, since alone it would read as a run byte.
inline std::vector<uint8_t> PcxRunLength(const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> data;
  for (size_t i = 0; i < pixels.size();) {
    size_t run = 1;
    while (i + run < pixels.size() && run < 63 && pixels[i + run] == pixels[i]) ++run;
    if (run > 1 || pixels[i] >= 0xC0) data.push_back(static_cast<uint8_t>(0xC0 | run));
    data.push_back(pixels[i]);
    i += run;
  }
  return data;
}

}  // namespace testsupport
