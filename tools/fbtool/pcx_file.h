// What fbtool knows about a PCX file before the library reads it: the header fields, whether
// the library's loader takes it, what it will make of it, and whether it has a palette. The
// verdicts come from the library's reading of the file's bytes (FbReadPcx), the one the game
// refuses pictures by, never from rules of its own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fb/fb.h"

namespace fbtool {

struct PcxFacts {
  uint64_t fileSize = 0;
  PcxHeader header;                   // the fields as the file holds them
  uint16_t width = 0, height = 0;     // as the loader computes them, in 16 bits
  uint32_t pixels = 0;                // width x height, not wrapped
  bool hasPalette = false;            // 0Ch at file size - 769
  std::string paletteNote;            // where the marker is, or why there is none
  std::string rejection;              // why the loader's header check refuses it; "" = it passes
  std::string unloadable;             // why the picture cannot be held as an ImageBlock; "" = it can
  std::string wrong;                  // why the loader's picture would not be the one drawn; "" = it is
  std::vector<std::string> warnings;  // what the loader ignores without harm
  uint32_t decodedPixels = 0;         // pixels the encoded data gives the loader (at most `pixels`)
};

// False with the reason in `error` when the file cannot be read or is no PCX file at all.
bool InspectPcx(const std::string& path, PcxFacts* facts, std::string* error);

// Every refusal at once: "" when the loader takes the file, the picture fits a block and comes
// out as drawn.
std::string LoadProblem(const PcxFacts& facts);

}  // namespace fbtool
