// Reading a PCX file's header and data the way the library's loader will, to explain it.
#include "tools/fbtool/pcx_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fbtool {
namespace {

constexpr uint64_t kHeaderBytes = 128;
constexpr uint32_t kLoaderInputBytes = 65535;  // the loader reads at most this much data
constexpr uint32_t kLargestBlockPicture = 65536 - 4;  // pixels that fit a window beside the header

std::string Hex(uint8_t v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", v);
  return text;
}

std::string Thousands(uint64_t v) {
  std::string digits = std::to_string(v), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Reads up to `count` bytes at `offset`; the number read.
size_t ReadAt(int fd, uint64_t offset, uint8_t* dst, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, dst + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

// How many of `count` pixels the run-length data yields, by the loader's rules.
uint32_t CountDecoded(const std::vector<uint8_t>& data, uint32_t count) {
  uint32_t in = 0, out = 0;
  while (out < count && in < data.size()) {
    const uint8_t b = data[in++];
    if (b >= 0xC0) {
      if (in == data.size()) break;
      ++in;
      out += std::min<uint32_t>(b & 0x3F, count - out);
    } else {
      ++out;
    }
  }
  return out;
}

}  // namespace

bool InspectPcx(const std::string& path, PcxFacts* facts, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *error = S_ISDIR(info.st_mode) ? "is a folder, not a file" : "is not a regular file";
    ::close(fd);
    return false;
  }
  PcxFacts f;
  f.fileSize = static_cast<uint64_t>(info.st_size);
  uint8_t h[kHeaderBytes] = {};
  const size_t got = ReadAt(fd, 0, h, sizeof h);
  if (got < kHeaderBytes) {
    const int readError = errno;
    ::close(fd);
    if (got == 0 && f.fileSize > 0) {
      *error = std::string("cannot read: ") + std::strerror(readError);
    } else {
      *error = "not a PCX file: " + Thousands(got) + " bytes, shorter than the 128-byte header";
    }
    return false;
  }
  if (h[0] != 0x0A) {
    ::close(fd);
    *error = "not a PCX file: it starts with " + Hex(h[0]) + ", not 0Ah";
    return false;
  }

  PcxHeader& p = f.header;
  p.manufacturer = h[0];
  p.version = h[1];
  p.encoding = h[2];
  p.bitsPerPixel = h[3];
  p.xmin = Word(h + 4);
  p.ymin = Word(h + 6);
  p.xmax = Word(h + 8);
  p.ymax = Word(h + 10);
  p.planes = h[65];
  p.bytesPerLine = Word(h + 66);
  f.width = static_cast<uint16_t>(p.xmax + 1);
  f.height = static_cast<uint16_t>(p.ymax + 1);
  f.pixels = uint32_t{f.width} * f.height;

  if (p.version != 5) {
    f.rejection = "version " + std::to_string(p.version) + " (the loader reads only version 5)";
  } else if (p.encoding != 1) {
    f.rejection = "encoding " + std::to_string(p.encoding) + " (the loader reads only run-length encoding, 1)";
  } else if (p.bitsPerPixel != 8) {
    f.rejection = std::to_string(p.bitsPerPixel) + " bits per pixel (the loader reads only 8)";
  }

  if (f.pixels == 0) {
    f.unloadable = std::string(f.width == 0 ? "width" : "height") + " 0 (Xmax or Ymax is 65535): no pixels";
  } else if (f.pixels > 65535) {
    f.unloadable = std::to_string(f.width) + " x " + std::to_string(f.height) + " = " + Thousands(f.pixels) +
                   " pixels, more than the 65,535 the loader can count";
  } else if (f.pixels > kLargestBlockPicture) {
    f.unloadable = Thousands(f.pixels) + " pixels and the 4-byte header do not fit a 65,536-byte block";
  }

  if (p.planes != 1) {
    f.warnings.push_back(std::to_string(p.planes) +
                         " planes: the loader decodes one plane, so the picture will come out wrong");
  }
  if (p.bytesPerLine != f.width) {
    f.warnings.push_back("bytes per line " + std::to_string(p.bytesPerLine) + " is not the width " +
                         std::to_string(f.width) +
                         ": the loader ignores it, so the picture will come out sheared");
  }
  if (p.xmin != 0 || p.ymin != 0) {
    f.warnings.push_back("Xmin, Ymin " + std::to_string(p.xmin) + ", " + std::to_string(p.ymin) +
                         " are not used: the picture is Xmax + 1 by Ymax + 1");
  }

  std::vector<uint8_t> data(static_cast<size_t>(std::min<uint64_t>(f.fileSize - kHeaderBytes, kLoaderInputBytes)));
  data.resize(ReadAt(fd, kHeaderBytes, data.data(), data.size()));
  if (f.pixels > 0 && f.pixels <= 65535) {
    f.decodedPixels = CountDecoded(data, f.pixels);
    if (f.decodedPixels < f.pixels) {
      f.warnings.push_back("the encoded data ends after " + Thousands(f.decodedPixels) + " of " +
                           Thousands(f.pixels) + " pixels: the rest keep what the block held");
    }
  }

  if (f.fileSize < 769) {
    f.paletteNote = "none (the file is shorter than 769 bytes)";
  } else {
    uint8_t marker = 0;
    const uint64_t at = f.fileSize - 769;
    ReadAt(fd, at, &marker, 1);
    f.hasPalette = marker == 0x0C;
    f.paletteNote = f.hasPalette ? "256 colours (marker 0Ch at offset " + Thousands(at) + ")"
                                 : "none (byte " + Hex(marker) + " at offset " + Thousands(at) +
                                       ", not the marker 0Ch): shown with the grey ramp";
  }
  ::close(fd);
  *facts = f;
  return true;
}

std::string LoadProblem(const PcxFacts& facts) {
  if (!facts.rejection.empty()) return "the loader rejects it: " + facts.rejection;
  if (!facts.unloadable.empty()) return "cannot be loaded: " + facts.unloadable;
  return "";
}

}  // namespace fbtool
