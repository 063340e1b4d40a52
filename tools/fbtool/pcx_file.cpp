// Explaining a PCX file: the library's reading of its bytes, put in words.
#include "tools/fbtool/pcx_file.h"

#include <cstdio>

#include "fb/fb.h"
#include "platform/files/regular_file.h"
#include "tools/fbtool/session.h"

namespace fbtool {
namespace {

constexpr uint64_t kHeaderBytes = 128;                // shorter than this is no PCX file to the tool
constexpr uint32_t kLargestBlockPicture = 65536 - 4;  // pixels that fit a window beside the header

std::string Hex(uint8_t v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", v);
  return text;
}

}  // namespace

bool InspectPcx(const std::string& path, PcxFacts* facts, std::string* error) {
  // Why a file cannot be read at all is the system's to say; what the loader makes of it is
  // the library's reading of its bytes.
  *error = NotAReadableFile(path);
  if (!error->empty()) return false;
  const platform::FileReading file = platform::ReadRegularFile(path, kFbMostPcxFileBytes);
  if (file.tooLarge) {
    *error = "too large for a PCX picture (" + Thousands(file.size) + " bytes, at most " +
             Thousands(kFbMostPcxFileBytes) + ")";
    return false;
  }
  if (!file.ok) {
    *error = platform::FileReadingProblem(file, kFbMostPcxFileBytes);
    return false;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.bytes.data());
  const PcxReading r = FbReadPcx(bytes, file.bytes.size());
  PcxFacts f;
  f.fileSize = file.bytes.size();
  if (file.bytes.size() < kHeaderBytes) {
    *error = "not a PCX file: " + Thousands(file.bytes.size()) + " bytes, shorter than the 128-byte header";
    return false;
  }
  if (r.refusal == PcxRefusal::NotPcx) {
    *error = "not a PCX file: it starts with " + Hex(r.found) + ", not " + Hex(r.expected);
    return false;
  }

  const PcxHeader& p = r.header;
  f.header = p;
  // The limits as the loader computes them; shown even when its check refuses the file.
  f.width = static_cast<uint16_t>(p.xmax + 1);
  f.height = static_cast<uint16_t>(p.ymax + 1);
  f.pixels = uint32_t{f.width} * f.height;

  switch (r.refusal) {
    case PcxRefusal::Version:
      f.rejection = "version " + std::to_string(p.version) + " (the loader reads only version " +
                    std::to_string(r.expected) + ")";
      break;
    case PcxRefusal::Encoding:
      f.rejection = "encoding " + std::to_string(p.encoding) +
                    " (the loader reads only run-length encoding, " + std::to_string(r.expected) + ")";
      break;
    case PcxRefusal::BitsPerPixel:
      f.rejection = std::to_string(p.bitsPerPixel) + " bits per pixel (the loader reads only " +
                    std::to_string(r.expected) + ")";
      break;
    case PcxRefusal::NoPixels:
      f.unloadable = std::string(f.width == 0 ? "width" : "height") + " 0 (Xmax or Ymax is 65535): no pixels";
      break;
    case PcxRefusal::TooManyPixels:
      f.unloadable = std::to_string(f.width) + " x " + std::to_string(f.height) + " = " +
                     Thousands(f.pixels) + " pixels, more than the 65,535 the loader can count";
      break;
    // The loader would decode these, but not into the picture the file describes: refused, as
    // the game refuses them.
    case PcxRefusal::Planes:
      f.wrong = std::to_string(p.planes) +
                " planes: the loader decodes one plane, so the picture would come out wrong";
      break;
    case PcxRefusal::BytesPerLine:
      f.wrong = "bytes per line " + std::to_string(p.bytesPerLine) + " is not the width " +
                std::to_string(f.width) + ": the loader ignores it, so the picture would come out sheared";
      break;
    case PcxRefusal::DataEnds:
      f.wrong = "the encoded data ends after " + Thousands(r.pixels.size()) + " of " + Thousands(f.pixels) +
                " pixels: the rest would keep what the block held";
      break;
    default: break;
  }
  if (f.unloadable.empty() && f.rejection.empty() && f.pixels > kLargestBlockPicture)
    f.unloadable = Thousands(f.pixels) + " pixels and the 4-byte header do not fit a 65,536-byte block";
  if (p.xmin != 0 || p.ymin != 0) {
    f.warnings.push_back("Xmin, Ymin " + std::to_string(p.xmin) + ", " + std::to_string(p.ymin) +
                         " are not used: the picture is Xmax + 1 by Ymax + 1");
  }
  f.decodedPixels = static_cast<uint32_t>(r.pixels.size());

  f.hasPalette = r.hasPalette;
  if (r.paletteMarkerAt < 0) {
    f.paletteNote = "none (the file is shorter than 769 bytes)";
  } else {
    const auto at = static_cast<uint64_t>(r.paletteMarkerAt);
    f.paletteNote = f.hasPalette ? "256 colours (marker 0Ch at offset " + Thousands(at) + ")"
                                 : "none (byte " + Hex(r.paletteMarker) + " at offset " + Thousands(at) +
                                       ", not the marker 0Ch): shown with the grey ramp";
  }
  *facts = f;
  return true;
}

std::string LoadProblem(const PcxFacts& facts) {
  if (!facts.rejection.empty()) return "the loader rejects it: " + facts.rejection;
  if (!facts.unloadable.empty()) return "cannot be loaded: " + facts.unloadable;
  if (!facts.wrong.empty()) return "refused: " + facts.wrong;
  return "";
}

}  // namespace fbtool
