// Every picture the game loads, each drawn by its own function, and the file it goes to.
#pragma once
#include <string>
#include <vector>

#include "tools/artgen/canvas.h"

namespace artgen {

struct NamedPicture {
  std::string file;  // e.g. "lahja1.pcx"
  Canvas canvas;
};
std::vector<NamedPicture> AllPictures();

}  // namespace artgen
