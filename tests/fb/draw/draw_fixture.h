// A fresh program with the library open on the headless machine, the whole back-buffer block
// painted one background colour, and helpers to list what a drawing operation changed.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "fb/fb.h"
#include "platform/dos/dos_memory.h"
#include "tests/support/headless_library_test.h"

struct XY {
  int x, y;
  auto operator<=>(const XY&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const XY& p) {
  return os << "(" << p.x << "," << p.y << ")";
}

using Pixels = std::vector<XY>;

// In (x, y) order without repeats, so that lists built from overlapping parts compare.
inline Pixels Sorted(Pixels p) {
  std::sort(p.begin(), p.end());
  p.erase(std::unique(p.begin(), p.end()), p.end());
  return p;
}
// Every pixel of the rectangle x1..x2, y1..y2, both ends included.
inline Pixels Rect(int x1, int x2, int y1, int y2) {
  Pixels p;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) p.push_back({x, y});
  return Sorted(p);
}
inline Pixels Join(std::initializer_list<Pixels> parts) {
  Pixels all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return Sorted(all);
}

class DrawTest : public testsupport::HeadlessLibraryTest {
 protected:
  static constexpr uint8_t kBackground = 0xEE;
  static constexpr int kTail = kFbFrameBytes;  // where the buffer's unseen tail starts

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HeadlessLibraryTest::SetUp());
    back_ = HeadlessLibraryTest::Back();
    Repaint();
  }

  // The whole 65,536-byte block back to the background colour.
  void Repaint() { std::memset(back_, kBackground, 0x10000); }
  uint8_t* Back() const { return back_; }
  uint8_t At(int x, int y) const { return back_[y * 320 + x]; }
  void Set(int x, int y, uint8_t v) { back_[y * 320 + x] = v; }

  // Frame pixels that no longer hold the background, sorted.
  Pixels Drawn() const {
    Pixels p;
    for (int x = 0; x < 320; ++x)
      for (int y = 0; y < 200; ++y)
        if (At(x, y) != kBackground) p.push_back({x, y});
    return p;
  }
  // Offsets 64,000 .. 65,535 that no longer hold the background.
  int TailChanges() const {
    return static_cast<int>(
        std::count_if(back_ + kTail, back_ + 0x10000, [](uint8_t b) { return b != kBackground; }));
  }

  // An image block of w x h pixels whose pixel (row i, column j) is pixel(i, j), followed by
  // `slack` bytes of 0xA5 so that reads past the pixel data show.
  template <typename F>
  static Segment MakeImage(uint16_t w, uint16_t h, F pixel, uint16_t slack = 16) {
    const uint32_t bytes = 4u + uint32_t{w} * h + slack;
    const Segment seg = FbAllocBlock(static_cast<uint16_t>(std::min<uint32_t>(bytes, 0xFFFF)));
    EXPECT_NE(seg, 0);
    dosmem::PokeWord(seg, 0, w);
    dosmem::PokeWord(seg, 2, h);
    uint16_t off = 4;
    for (int i = 0; i < h; ++i)
      for (int j = 0; j < w; ++j) dosmem::Poke(seg, off++, pixel(i, j));
    for (int k = 0; k < slack; ++k) dosmem::Poke(seg, off++, 0xA5);
    return seg;
  }
  // Distinct small values, never the background.
  static uint8_t Numbered(int i, int j) { return static_cast<uint8_t>((i * 16 + j) % 200 + 1); }

 private:
  uint8_t* back_ = nullptr;
};
