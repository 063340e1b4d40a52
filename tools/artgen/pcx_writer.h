// Writes 8-bit, run-length PCX files (version 5) with a 256-colour palette at the end.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/artgen/palette.h"

namespace artgen {

// The whole file as bytes: 128-byte header, each scan line run-length coded on its own,
// then 0Ch and the palette as 8-bit values (6-bit value x 4, so a loader's div 4 is exact).
std::vector<uint8_t> EncodePcx(int width, int height, const std::vector<uint8_t>& pixels,
                               const Palette& palette);

// False with `error` set when the file cannot be written.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace artgen
