// The play field the game draws its lanes, gifts and elf over.
#pragma once
#include "tools/artgen/canvas.h"

namespace artgen {

Canvas DrawPlayField();  // 320 x 200

}  // namespace artgen
