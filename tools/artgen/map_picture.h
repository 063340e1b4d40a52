// The map of delivered gifts.
#pragma once
#include "tools/artgen/canvas.h"

namespace artgen {

Canvas DrawMap();  // 320 x 200

}  // namespace artgen
