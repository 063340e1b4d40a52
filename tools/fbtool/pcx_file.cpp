// Explaining a PCX file: the library's examination of it, put in words.
#include "tools/fbtool/pcx_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fb/fb.h"
#include "tools/fbtool/session.h"

namespace fbtool {
namespace {

// Gathers what can be told about a PCX file before it is loaded. InspectPcx first makes sure that
// the system can open and read the file, then takes the library's examination, copies the header
// fields out of its raw bytes and words the result. A file that is unreadable or no PCX at all
// makes it return false. One that is a PCX but cannot be loaded still returns true, with the
// reason in `rejection` or `unloadable`, and LoadProblem joins those two for callers.
constexpr uint64_t kHeaderBytes = 128;
constexpr uint32_t kLargestBlockPicture = 65536 - 4;  // pixels that fit a window beside the header

std::string Hex(uint8_t v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", v);
  return text;
}

// Low byte first: the bytes 3Fh 01h give 013Fh, which is 319.
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool InspectPcx(const std::string& path, PcxFacts* facts, std::string* error) {
  // Why a file cannot be read at all is the system's to say; what the loader makes of it is
  // the library's, by its own rules.
  *error = NotAReadableFile(path);
  if (!error->empty()) return false;
  // O_NONBLOCK keeps the open from waiting for a writer should the path name a pipe by now.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  uint8_t probe = 0;
  // Reading one byte brings out an error that opening does not show. An empty file gives 0, not an
  // error, and is refused below as too short.
  const ssize_t probed = ::pread(fd, &probe, 1, 0);
  // Saved before close, which may change errno.
  const int readError = errno;
  ::close(fd);
  if (probed < 0) {
    *error = std::string("cannot read: ") + std::strerror(readError);
    return false;
  }
  const PcxExamination e = FbExaminePcx(path);
  if (!e.opened) {
    *error = "cannot open it";
    return false;
  }
  // Filled apart and copied out only at the end, so a false return leaves `*facts` as it was.
  PcxFacts f;
  f.fileSize = static_cast<uint64_t>(e.fileSize);
  if (e.header.size() < kHeaderBytes) {
    *error = "not a PCX file: " + Thousands(e.header.size()) + " bytes, shorter than the 128-byte header";
    return false;
  }
  // The size check above makes the fixed offsets below valid; the highest byte used is 67.
  const uint8_t* h = e.header.data();
  // headerMismatch is the index of the header byte that failed, negative when none did. Byte 0
  // means no PCX at all; 1 to 3 are refusals worth explaining, so the facts are still filled in.
  if (e.headerMismatch == 0) {
    *error = "not a PCX file: it starts with " + Hex(h[0]) + ", not " + Hex(e.expected);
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
  // The limits as the loader computes them; shown even when its check refuses the file.
  f.width = static_cast<uint16_t>(p.xmax + 1);
  // The sum wraps in 16 bits: 199 gives 200, but 65535 gives 0, which is caught below.
  f.height = static_cast<uint16_t>(p.ymax + 1);
  // Widened before multiplying; even 65535 x 65535 fits in 32 unsigned bits.
  f.pixels = uint32_t{f.width} * f.height;

  if (e.headerMismatch == 1) {
    f.rejection = "version " + std::to_string(p.version) + " (the loader reads only version " +
                  std::to_string(e.expected) + ")";
  } else if (e.headerMismatch == 2) {
    f.rejection = "encoding " + std::to_string(p.encoding) + " (the loader reads only run-length encoding, " +
                  std::to_string(e.expected) + ")";
  } else if (e.headerMismatch == 3) {
    f.rejection = std::to_string(p.bitsPerPixel) + " bits per pixel (the loader reads only " +
                  std::to_string(e.expected) + ")";
  }

  if (f.pixels == 0) {
    f.unloadable = std::string(f.width == 0 ? "width" : "height") + " 0 (Xmax or Ymax is 65535): no pixels";
  } else if (f.pixels > 65535) {
    // 640 x 480, for example, is 307,200 pixels.
    f.unloadable = std::to_string(f.width) + " x " + std::to_string(f.height) + " = " + Thousands(f.pixels) +
                   " pixels, more than the 65,535 the loader can count";
  } else if (f.pixels > kLargestBlockPicture) {
    // Only 65,533 to 65,535 pixels get here: 255 x 257 is 65,535, and with the 4 header bytes
    // 65,539.
    f.unloadable = Thousands(f.pixels) + " pixels and the 4-byte header do not fit a 65,536-byte block";
  }

  if (p.planes != 1) {
    f.warnings.push_back(std::to_string(p.planes) +
                         " planes: the loader decodes one plane, so the picture will come out wrong");
  }
  // With a width of 319 and 320 bytes a line, one extra byte a row is taken for a pixel, so each
  // row starts one pixel further off.
  if (p.bytesPerLine != f.width) {
    f.warnings.push_back("bytes per line " + std::to_string(p.bytesPerLine) + " is not the width " +
                         std::to_string(f.width) +
                         ": the loader ignores it, so the picture will come out sheared");
  }
  if (p.xmin != 0 || p.ymin != 0) {
    f.warnings.push_back("Xmin, Ymin " + std::to_string(p.xmin) + ", " + std::to_string(p.ymin) +
                         " are not used: the picture is Xmax + 1 by Ymax + 1");
  }
  // decodedPixels stays 0 when the header is refused or the pixel count is out of range, so no
  // warning about missing data is added then.
  if (e.headerMismatch < 0 && f.pixels > 0 && f.pixels <= 65535) {
    f.decodedPixels = e.decodedPixels;
    if (f.decodedPixels < f.pixels) {
      f.warnings.push_back("the encoded data ends after " + Thousands(f.decodedPixels) + " of " +
                           Thousands(f.pixels) + " pixels: the rest keep what the block held");
    }
  }

  f.hasPalette = e.hasPalette;
  // 769 is the marker byte and 768 bytes of colours. A file of 65,000 bytes has its marker looked
  // for at offset 64,231.
  if (e.paletteMarkerAt < 0) {
    f.paletteNote = "none (the file is shorter than 769 bytes)";
  } else {
    const auto at = static_cast<uint64_t>(e.paletteMarkerAt);
    f.paletteNote = f.hasPalette ? "256 colours (marker 0Ch at offset " + Thousands(at) + ")"
                                 : "none (byte " + Hex(e.paletteMarker) + " at offset " + Thousands(at) +
                                       ", not the marker 0Ch): shown with the grey ramp";
  }
  *facts = f;
  return true;
}

// A file may have both problems; the header's is told first, and the other shows only once the
// header passes.
std::string LoadProblem(const PcxFacts& facts) {
  if (!facts.rejection.empty()) return "the loader rejects it: " + facts.rejection;
  if (!facts.unloadable.empty()) return "cannot be loaded: " + facts.unloadable;
  return "";
}

}  // namespace fbtool
