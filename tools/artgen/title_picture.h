// The title picture.
#pragma once
#include "tools/artgen/canvas.h"

namespace artgen {

Canvas DrawTitle();  // 320 x 200

}  // namespace artgen
