// Where the 320 x 200 picture goes in a window: whole-multiple scaling, 4:3 or square pixels.
#pragma once

namespace platform::window {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

struct PictureLayout {
  // 4:3 only: the picture is first scaled by nearest neighbour to stageW x stageH (whole
  // multiples of 320 and 200), then filtered linearly into `dest`. 0 x 0 means drawn straight.
  int stageW = 0, stageH = 0;
  Rect dest;  // in output pixels, centred, the rest of the window black
  bool operator==(const PictureLayout&) const = default;
};

// `outW` x `outH` is the drawable size in pixels (larger than the window's size on HiDPI).
PictureLayout LayoutPicture(int outW, int outH, bool square);

// The window's size for --scale N: N x 320 by N x 240 (4:3) or N x 200 (square).
void WindowSizeForScale(int scale, bool square, int* w, int* h);
// The scale when none is asked for: the largest up to 4 whose window fits 80% of the
// desktop, at least 1.
int DefaultScale(int desktopW, int desktopH, bool square);
// The largest scale up to `scale` whose window fits `usableW` x `usableH`, at least 1.
int FitScale(int scale, bool square, int usableW, int usableH);

}  // namespace platform::window
