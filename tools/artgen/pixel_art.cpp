// Turns character grids into canvases.
#include "tools/artgen/pixel_art.h"

#include <cstdio>
#include <cstdlib>

namespace artgen {

// Builds a canvas cell by cell, looking each character up in the key, and checks every row's
// length before drawing it so that no cell is read past its end.
Canvas FromGrid(const std::vector<std::string>& rows, const ColourKey& key) {
  // An empty grid gives a 0 x 0 canvas without touching rows[0].
  const int w = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  Canvas c(w, static_cast<int>(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y) {
    if (static_cast<int>(rows[y].size()) != w) {
      std::fprintf(stderr, "artgen: grid row %zu \"%s\" is not %d wide\n", y, rows[y].c_str(), w);
      std::abort();
    }
    for (int x = 0; x < w; ++x) {
      auto it = key.find(rows[y][x]);
      if (it == key.end()) {
        std::fprintf(stderr, "artgen: grid row %zu has unknown colour '%c'\n", y, rows[y][x]);
        std::abort();
      }
      c.Set(x, static_cast<int>(y), it->second);
    }
  }
  return c;
}

}  // namespace artgen
