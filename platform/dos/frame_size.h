// The one picture mode's size (13h: 320 x 200, one byte a pixel, 256 colours of three six-bit
// values), written once for every layer: the library's kFbWidth and the others are these.
#pragma once

namespace platform {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kFrameBytes = kWidth * kHeight;
constexpr int kPaletteBytes = 768;

}  // namespace platform
