// The picture as the window shows it: scaled as the window scales it, without SDL, so that a
// tool can make the same picture from a screenshot.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/window/layout.h"

namespace platform::window {

// The 320 x 200 picture `rgb` (3 bytes a pixel) as the window shows it for `layout`: its
// dest.w x dest.h pixels, 3 bytes each, scaled as the window scales.
std::vector<uint8_t> WindowPicture(const uint8_t* rgb, const PictureLayout& layout);

}  // namespace platform::window
