// The desktop icon, from the game's sprites.
#pragma once
#include "tools/artgen/canvas.h"

namespace artgen {

// Icon sizes a desktop looks for, in pixels.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The icon as a size x size picture in the shared palette.
Canvas DrawIcon(int size);

}  // namespace artgen
