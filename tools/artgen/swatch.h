// The picture that carries the game's palette.
#pragma once
#include "tools/artgen/canvas.h"

namespace artgen {

Canvas DrawSwatch();  // 320 x 200

}  // namespace artgen
