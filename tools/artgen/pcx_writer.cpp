// Run-length PCX encoding: one scan line at a time, runs of at most 63.
#include "tools/artgen/pcx_writer.h"

#include <cstdio>

namespace artgen {
namespace {

void PutWord(std::vector<uint8_t>& out, size_t at, int value) {
  out[at] = static_cast<uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

std::vector<uint8_t> EncodePcx(int width, int height, const std::vector<uint8_t>& pixels,
                               const Palette& palette) {
  std::vector<uint8_t> out(128, 0);
  out[0] = 0x0A;  // manufacturer
  out[1] = 5;     // version
  out[2] = 1;     // run-length encoding
  out[3] = 8;     // bits per pixel
  PutWord(out, 8, width - 1);
  PutWord(out, 10, height - 1);
  PutWord(out, 12, 320);  // resolution fields: informative only
  PutWord(out, 14, 200);
  out[65] = 1;              // one plane
  PutWord(out, 66, width);  // bytes per line: the width itself, even when odd
  PutWord(out, 68, 1);      // colour palette
  for (int y = 0; y < height; ++y) {
    const uint8_t* line = pixels.data() + static_cast<size_t>(y) * width;
    int x = 0;
    while (x < width) {
      uint8_t v = line[x];
      int run = 1;
      while (x + run < width && run < 63 && line[x + run] == v) ++run;
      // A lone byte below C0h stands for itself; anything else must be a counted run.
      if (run > 1 || v >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
      out.push_back(v);
      x += run;
    }
  }
  out.push_back(0x0C);
  for (const Rgb6& c : palette) {
    out.push_back(static_cast<uint8_t>(c.r * 4));
    out.push_back(static_cast<uint8_t>(c.g * 4));
    out.push_back(static_cast<uint8_t>(c.b * 4));
  }
  return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *error = path + ": cannot create the file";
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) *error = path + ": write failed";
  return ok;
}

}  // namespace artgen
