// The animations the FLI benchmarks play, ours and the peer library's alike, and the tests hold
// frame by frame: made here with the writer of the tests.
#pragma once
#include "tests/fb/extra/fli_writer.h"

namespace benchdata {

constexpr int kAnimationFrames = 384;

// 384 frames of 320 x 200, a colour chunk and a byte-run first frame, then line deltas of a
// 12 x 12 square crossing a still background, about a dozen short rows a frame.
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

// The make-up of an animation drawn in a paint program, where most frames hold still: 384
// frames of 320 x 200, a byte-run first frame after a colour table (a background of short runs
// of four colours, as dithered drawings are); then more than half the
// frames carry no chunk at all, most of the rest one line-delta chunk of a small sprite that
// steps every few frames, and every 64th a colour chunk that cycles eight entries.
inline fliw::Animation SparseFrames() {
  auto picture = [](int step) {
    fliw::Bytes f(fliw::kFrameBytes);
    for (int i = 0; i < fliw::kFrameBytes; ++i)
      f[i] = static_cast<uint8_t>(32 + (((i / (1 + (i * 7 / 13) % 5)) * 2654435761u) >> 13) % 4);
    const int sx = 40 + (step * 5) % 232, sy = 60 + (step * 3) % 120;
    for (int y = sy; y < sy + 8; ++y)
      for (int x = sx; x < sx + 8; ++x) f[y * 320 + x] = static_cast<uint8_t>(200 + (x + y + step) % 4);
    return f;
  };
  fliw::Animation a;
  a.speed = 1;
  fliw::Bytes previous = picture(0);
  a.frames.push_back({{fliw::RampColours(), fliw::ByteRun(previous.data())}, {}});
  int step = 0;
  for (int t = 1; t < kAnimationFrames; ++t) {
    fliw::Frame frame;
    if (t % 64 == 0) {
      fliw::ColourPacket cycle{200, {}};
      for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 3; ++c)
          cycle.rgb.push_back(static_cast<uint8_t>((t / 64 * 9 + i * 5 + c * 17) % 64));
      frame.chunks.push_back(fliw::Colours({cycle}));
    }
    // Five frames of every nine hold still; the other four move the sprite one step.
    if (t % 9 >= 5) {
      fliw::Bytes next = picture(++step);
      fliw::Chunk delta = fliw::LineDelta(previous.data(), next.data());
      // Stored at an even length, as paint programs write their chunks.
      if (delta.data.size() % 2 != 0) delta = fliw::WithExtra(delta, {0});
      frame.chunks.push_back(delta);
      previous = next;
    }
    a.frames.push_back(frame);
  }
  return a;
}

}  // namespace benchdata
