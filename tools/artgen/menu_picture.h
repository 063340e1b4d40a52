// The menu's picture.
#pragma once
#include "tools/artgen/canvas.h"

namespace artgen {

Canvas DrawMenu();  // 320 x 200

}  // namespace artgen
