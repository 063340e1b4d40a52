// The frame the library draws into: 320 x 200 pixels of one byte each, row after row from the
// top, at the start of the back buffer's 64 KB block.
#pragma once
#include <cstdint>

constexpr int16_t kFbWidth = 320;
constexpr int16_t kFbHeight = 200;
constexpr int32_t kFbFrameBytes = int32_t{kFbWidth} * kFbHeight;
