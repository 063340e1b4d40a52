// The frame the library draws into: 320 x 200 pixels of one byte each, row after row from the
// top, at the start of the back buffer's 64 KB block.
#pragma once
#include <cstdint>

#include "platform/dos/frame_size.h"

constexpr int16_t kFbWidth = platform::kWidth;
constexpr int16_t kFbHeight = platform::kHeight;
constexpr int32_t kFbFrameBytes = platform::kFrameBytes;
