// The animation both FLI-per-frame benchmarks play, ours and the peer library's: 384 frames of
// 320 x 200, a colour chunk and a byte-run first frame, then line deltas of a 12 x 12 square
// crossing a still background, about a dozen short rows a frame.
#pragma once
#include "tests/fb/extra/fli_writer.h"

namespace benchdata {

constexpr int kAnimationFrames = 384;

inline fliw::Animation SmallDeltas() {
  auto picture = [](int t) {
    fliw::Bytes f(fliw::kFrameBytes);
    for (int i = 0; i < fliw::kFrameBytes; ++i)
      f[i] = static_cast<uint8_t>(16 + (i % 320 + i / 320) / 16 % 8);
    const int sx = (t * 3) % (320 - 12), sy = 20 + (t / 2) % 160;
    for (int y = sy; y < sy + 12; ++y)
      for (int x = sx; x < sx + 12; ++x) f[y * 320 + x] = static_cast<uint8_t>(100 + t % 8);
    return f;
  };
  fliw::Animation a;
  a.speed = 1;
  fliw::Bytes previous = picture(0);
  a.frames.push_back({{fliw::RampColours(), fliw::ByteRun(previous.data())}, {}});
  for (int t = 1; t < kAnimationFrames; ++t) {
    fliw::Bytes next = picture(t);
    a.frames.push_back({{fliw::LineDelta(previous.data(), next.data())}, {}});
    previous = next;
  }
  return a;
}

}  // namespace benchdata
