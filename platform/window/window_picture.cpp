// The picture as the window shows it, for screenshots and tools that show it the same way.
#include "platform/window/window_picture.h"

#include "platform/machine/platform.h"
#include "platform/window/scaler.h"

namespace platform::window {

std::vector<uint8_t> WindowPicture(const uint8_t* rgb, const PictureLayout& layout) {
  const int w = layout.dest.w, h = layout.dest.h;
  std::vector<uint32_t> source(kFrameBytes);
  for (int i = 0; i < kFrameBytes; ++i) {
    source[i] = 0xFF000000u | uint32_t{rgb[i * 3]} << 16 | uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
  }
  // Square pixels are drawn at whole multiples: the stage is the final size.
  SharpScaler scaler;
  scaler.Configure(kWidth, kHeight, layout.stageW > 0 ? layout.stageW : w,
                   layout.stageH > 0 ? layout.stageH : h, w, h);
  std::vector<uint32_t> scaled(static_cast<size_t>(w) * h);
  scaler.Scale(source.data(), scaled.data(), w * 4);
  std::vector<uint8_t> picture(scaled.size() * 3);
  for (size_t i = 0; i < scaled.size(); ++i) {
    picture[i * 3] = static_cast<uint8_t>(scaled[i] >> 16);
    picture[i * 3 + 1] = static_cast<uint8_t>(scaled[i] >> 8);
    picture[i * 3 + 2] = static_cast<uint8_t>(scaled[i]);
  }
  return picture;
}

}  // namespace platform::window
