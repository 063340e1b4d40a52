// What the opening, the mode switch and the flip show the library's tests.
#pragma once

// For tests: when set, every flip compares all of display memory's frame with the back buffer's
// afterwards and counts the flips after which they differ, which a write the changes missed
// would make.
struct FlipCheck {
  bool on = false;
  int differing = 0;
};
FlipCheck& FbFlipCheck();
