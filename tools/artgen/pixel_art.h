// Small pictures written as grids of characters, each character naming a palette entry.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tools/artgen/canvas.h"

namespace artgen {

using ColourKey = std::map<char, uint8_t>;

// Every row must be as long as the first; every character must be in `key`. Breaking either
// is a mistake in the art and aborts the program with a message naming the row.
Canvas FromGrid(const std::vector<std::string>& rows, const ColourKey& key);

}  // namespace artgen
