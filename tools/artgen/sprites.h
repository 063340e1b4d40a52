// The seven sprites: four gifts, the elf, the small gift and the cap.
#pragma once
#include "tools/artgen/canvas.h"

namespace artgen {

Canvas DrawGift(int kind);  // kind 1..4, 16 x 16
Canvas DrawElf();           // 16 x 32
Canvas DrawSmallGift();     // 8 x 8
Canvas DrawCap();           // 12 x 8

}  // namespace artgen
