// Reference hashes of the whole back-buffer block after resized, turned, keyed and plain images
// and filled boxes are drawn: the pixels these operations write are fixed, so any change of how they are
// computed must leave every hash as it is.
//
// The expected table was made by the code before any of these operations was made faster:
//   GR_PRINT_HASHES=1 build/test_fb_draw --gtest_filter='PixelHashes.*'
// and pasted below. Print it again only for a change that is meant to change pixels.
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "tests/fb/draw/draw_fixture.h"
#include "tests/support/pixel_hash.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Expected {
  const char* name;
  uint64_t hash;
};

// clang-format off
const Expected kScale[] = {
    {"enlarge 16x16 to 32x32 at even x, y", 0x3f06167ff495dca0ull},
    {"enlarge 16x16 to 32x32 at odd x, y", 0x4ebc8b6fcf8a9b29ull},
    {"enlarge 160x100 to the whole frame", 0xd683d289dbe5e898ull},
    {"enlarge 3x2 to 700x9, rows wider than the frame", 0xe9e23ddd47654ac0ull},
    {"enlarge 1x1 to 17x13", 0x1b8091c999906b00ull},
    {"shrink 64x40 to 20x13", 0x47fa59e988bdd189ull},
    {"shrink 320x200 to 1x1", 0x31c63f2f327b3e80ull},
    {"shrink 255x255 to 254x3", 0x5b440064375e792bull},
    {"both: 30x10 to 13x37", 0xc75efa657ce1d040ull},
    {"both: 9x40 to 41x7", 0xc4e703f288d24756ull},
    {"odd sizes: 7x5 to 23x17", 0x7cb09a50e073cf55ull},
    {"odd sizes: 13x11 to 5x29 at odd x", 0xfbeb0379034cc5eaull},
    {"ties: 4x4 to 8x8 at even x, y", 0x57892add6f56a950ull},
    {"ties: 4x4 to 8x8 at odd x, y", 0xac71673687905be5ull},
    {"ties: 6x6 to 4x4 (step 1.5)", 0xaae4c13f080aa03bull},
    {"ties: 10x10 to 4x4 at odd x (step 2.5)", 0xfd1eb1f3d27231e3ull},
    {"ties: 3x5 to 2x2 at odd x, y", 0xb503462f5eba72a1ull},
    {"steps that are not binary fractions: 10x10 to 3x7", 0xfe76feff296edee9ull},
    {"inexact steps with exact halves: 5x7 to 6x10", 0x6fef1666107f12a3ull},
    {"inexact steps with exact halves at odd x, y: 35x49 to 42x70", 0xf3bf102667442518ull},
    {"long sums: 1x1000 to 1x37 at x 32000", 0x5d0ec2dc987c64f4ull},
    {"own size equals a plain copy", 0x4e38bfa984e72d07ull},
    {"across the right edge into the next rows", 0xa2cd5124d8b22f45ull},
    {"below the frame, into the tail and round to the top", 0xe93a21cbc09ba9b8ull},
    {"above and left of the frame", 0xe793a3a7106490ccull},
    {"far away coordinates", 0xa406eafdcc0abe24ull},
    {"pixels wrapping at the source window's end", 0xa4d6be97e6fa7fc8ull},
    {"header width past 32767 gives a negative step", 0x552ef66996bdd51aull},
    {"source in the back buffer, drawn over itself", 0x565b0422e2b90ceaull},
    {"source in the frame, enlarged over itself", 0x6a72becae5886a20ull},
    {"keyed 16x16 to 40x24", 0xc2581e866708bcb6ull},
    {"keyed by the low byte only, shrinking", 0xf1b12b34fbe52a4full},
    {"keyed key 0, enlarging odd", 0xb63f70936adfde0bull},
};
const Expected kRotate[] = {
    {"16x16 at 0", 0x2d7abd41fa20a4a5ull},
    {"16x16 at -0", 0x2d7abd41fa20a4a5ull},
    {"16x16 at pi/4", 0xfeeb02cb3dae15e7ull},
    {"16x16 at pi/2", 0x3c33521f549ebec5ull},
    {"16x16 at pi", 0x73a6a9926041fac5ull},
    {"16x16 at 3pi/2", 0x56ee63062b56a835ull},
    {"16x16 at 2pi", 0x2d7abd41fa20a4a5ull},
    {"16x16 at pi/3 (cosine one half)", 0xb39f472af8684587ull},
    {"16x16 at pi/6 (sine one half)", 0x2a999556246e1244ull},
    {"16x16 at -pi/4", 0xb1e565698ebbfd3full},
    {"16x16 at -2.5", 0x20fcd352bf65e93dull},
    {"16x16 at 100", 0xc84ed6aaedb0d04bull},
    {"16x16 at -1000.5", 0x3075083c9abaeee2ull},
    {"16x16 at 1e6", 0xef1e025f74750dd8ull},
    {"16x16 at 1e-4", 0x2d7abd41fa20a4a5ull},
    {"16x16 at 1e-6", 0x2d7abd41fa20a4a5ull},
    {"16x16 at 1e-30", 0x2d7abd41fa20a4a5ull},
    {"16x16 at the smallest float", 0x2d7abd41fa20a4a5ull},
    {"16x16 just off pi/2", 0x3c33521f549ebec5ull},
    {"16x16 at infinity", 0xe71f3f3436ba9725ull},
    {"16x16 at NaN", 0xe71f3f3436ba9725ull},
    {"odd 7x5 at 0.7", 0xada1b2ee568ff432ull},
    {"odd 33x17 at -1.1", 0xcd47b990a04ba0d8ull},
    {"1x1 at 2", 0x74376eb85dd52642ull},
    {"1x64 at pi/3", 0xf4d2f87468bec3bdull},
    {"100x100 at 0.3, larger than it is drawn", 0xa6860e04fdc3ec89ull},
    {"clipped at the left edge", 0x93e356458e5b4870ull},
    {"clipped at the right edge", 0x0ec974a055535bc8ull},
    {"clipped at the top edge", 0xa8e850f72ad684f1ull},
    {"clipped at the bottom edge", 0x3f6c9e50bb7627f7ull},
    {"clipped at the top-left corner", 0x38de10257c52642dull},
    {"clipped at the bottom-right corner", 0x94cdc4f601af65deull},
    {"wholly off the frame", 0xe71f3f3436ba9725ull},
    {"a row of 65,532 pixels upright, its x wrapping", 0x02c0e832e7e3959dull},
    {"a row of 65,532 pixels upright", 0x3b153f3fe617f025ull},
    {"a row of 65,532 pixels at pi", 0x5297dd5383be2bb5ull},
    {"a row of 65,532 pixels at 2^-13, exact halves", 0x7d2105f8b83dbe05ull},
    {"a row of 65,532 pixels at 2^-15, exact halves", 0x7d2105f8b83dbe05ull},
    {"a row of 65,532 pixels at 3e-5", 0xa09080309c600ea5ull},
    {"NaN about a centre that carries it on to the frame", 0xbeec2e06a54243f6ull},
    {"keyed 16x16 at 0.8", 0x69907c07359423a4ull},
    {"keyed 31x9 at -2", 0xe2af4fecb5e77705ull},
    {"source in the back buffer, drawn over itself", 0xe1acece3f75c75a4ull},
    {"a sweep of 200 angles from -10 to 10, each on a fresh frame", 0x39512aeef7ffe8eeull},
};
const Expected kPut[] = {
    {"16x16", 0xe15b689c98df8a15ull},
    {"widths of every copy length", 0xf0d06071021cc9e8ull},
    {"the whole frame", 0xe87a8a3aafcd5e25ull},
    {"width 0", 0xe71f3f3436ba9725ull},
    {"across the right edge into the next rows", 0xf85186bb0cd12261ull},
    {"rows wider than the frame", 0x74322ba688460421ull},
    {"above and left of the frame", 0x99df78dbba6ea335ull},
    {"below the frame into the tail", 0x227cc1bb1e25aaf5ull},
    {"past the back buffer's end, round to the top", 0x030a8fe67633f3d1ull},
    {"destination row crossing the window's end", 0xb22c7a5c5ceec841ull},
    {"last row ending at the window's end", 0xe7376ed8dd81db05ull},
    {"source wrapping at its window's end", 0x185197081e979d5dull},
    {"source ending at its window's end", 0x4c30d8aa4b3c7935ull},
    {"source in the frame, drawn one byte after itself", 0x9a972c9fab7628a2ull},
    {"source in the frame, drawn one byte before itself", 0x61d08331ccbc6360ull},
    {"source in the frame, drawn on a row below itself", 0x339efe9f199e6bf9ull},
    {"source in the tail drawn over the bottom rows", 0x7bd4104d77d0c405ull},
};
const Expected kFillBox[] = {
    {"16x16", 0x3f87f33b3ef20475ull},
    {"widths of every fill length", 0x51de53d224ee5ea0ull},
    {"the whole frame", 0xcb960115d8367125ull},
    {"width 0 and negative: the span turns round", 0x88e9730cddcdda05ull},
    {"height 0 and negative", 0xe71f3f3436ba9725ull},
    {"clamped at every edge", 0xcb960115d8367125ull},
    {"past the right edge", 0x0b68e54a8dadff81ull},
    {"past the bottom, on the last row again and again", 0x5f15d3aefa1c2435ull},
    {"rows past 32767 round to row 0", 0xd262328f1ee266d5ull},
    {"tall from far above", 0x6e08a0d73f4bddddull},
};
const Expected kPutTransparent[] = {
    {"16x16 keyed", 0xd4b82e0385edd98dull},
    {"the whole frame keyed", 0x5ee05c47ef2939dbull},
    {"key 0", 0x54a3931447d3687eull},
    {"key from the low byte only", 0xcf97f0e4d5078b06ull},
    {"across the right edge", 0xed1ad31cb076696bull},
    {"rows wider than the frame", 0xbb9d1f879bc89624ull},
    {"above and left of the frame", 0xa225090d4a8d6b60ull},
    {"below the frame into the tail", 0x1cf4db5a462704dfull},
    {"past the back buffer's end, round to the top", 0x2ab9c3da28687499ull},
    {"destination row crossing the window's end", 0x15550c23adadaa5dull},
    {"source wrapping at its window's end", 0x0e8bfa55155ed4e9ull},
    {"source row crossing its window's end", 0x28baa2adf2f8bf42ull},
    {"a whole window of source, wrapping", 0x4b5a57ee1f5625d3ull},
    {"source in the frame, drawn one byte after itself", 0xfe611cb2bf18ef44ull},
    {"source in the frame, drawn one byte before itself", 0xf8bc7379823d3a2aull},
    {"source in the tail drawn over the bottom rows", 0x4be5bbe1d81d6117ull},
};
// clang-format on

class PixelHashes : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    images_ = FbAllocBlock(0xFFFF);  // a whole window, so images can sit at its end
    ASSERT_NE(images_, 0);
  }

  // Every byte of the block different from its neighbours, so a byte written in the wrong
  // place or left unwritten shows in the hash.
  void Paint() {
    for (uint32_t i = 0; i < 0x10000; ++i) Back()[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
  }
  // A w x h image at seg:off whose bytes wrap inside the window like the operations' reads.
  // Every value 0..255 occurs, so each key matches some pixels.
  static void Place(Segment seg, uint16_t off, uint16_t w, uint16_t h) {
    dosmem::PokeWord(seg, off, w);
    dosmem::PokeWord(seg, static_cast<uint16_t>(off + 2), h);
    uint16_t at = static_cast<uint16_t>(off + 4);
    for (uint32_t i = 0; i < h; ++i)
      for (uint32_t j = 0; j < w; ++j, ++at) dosmem::Poke(seg, at, static_cast<uint8_t>(i * 37 + j * 11 + 3));
  }
  Segment Images() const { return images_; }
  uint64_t BlockHash() const { return testsupport::Fnv1a(Back(), 0x10000); }

  using Draw = std::function<void()>;
  struct Case {
    std::string name;
    Draw draw;
  };

  // Paints, draws and hashes each case; compares with the table, or prints it.
  void Check(const std::vector<Case>& cases, const Expected* expected, size_t count) {
    if (testsupport::PrintingHashes()) {
      for (const auto& c : cases) {
        Paint();
        c.draw();
        std::printf("    {\"%s\", 0x%016llxull},\n", c.name.c_str(),
                    static_cast<unsigned long long>(BlockHash()));
      }
      return;
    }
    ASSERT_EQ(cases.size(), count) << "the table of expected hashes has another number of cases";
    for (size_t k = 0; k < count; ++k) {
      SCOPED_TRACE(cases[k].name);
      ASSERT_EQ(cases[k].name, expected[k].name);
      Paint();
      cases[k].draw();
      EXPECT_EQ(BlockHash(), expected[k].hash) << "if this changes, the pixels changed";
    }
  }

 private:
  Segment images_ = 0;
};

TEST_F(PixelHashes, ScaledImages) {
  const Segment img = Images();
  // Source w x h placed at `off` of the image window, drawn at (x, y) as width x height.
  auto scale = [img](uint16_t w, uint16_t h, uint16_t off, int16_t x, int16_t y, int16_t width,
                     int16_t height) {
    return [=] {
      Place(img, off, w, h);
      FbScaleImage(x, y, width, height, img, off);
    };
  };
  auto keyed = [img](uint16_t w, uint16_t h, int16_t x, int16_t y, int16_t width, int16_t height,
                     int16_t key) {
    return [=] {
      Place(img, 0, w, h);
      FbScaleImageTransparent(x, y, width, height, img, 0, key);
    };
  };
  const Segment back = FbBufferSegment();
  const std::vector<Case> cases = {
      {"enlarge 16x16 to 32x32 at even x, y", scale(16, 16, 0, 100, 50, 32, 32)},
      {"enlarge 16x16 to 32x32 at odd x, y", scale(16, 16, 0, 101, 51, 32, 32)},
      {"enlarge 160x100 to the whole frame", scale(160, 100, 0, 0, 0, 320, 200)},
      {"enlarge 3x2 to 700x9, rows wider than the frame", scale(3, 2, 0, 5, 20, 700, 9)},
      {"enlarge 1x1 to 17x13", scale(1, 1, 0, 40, 40, 17, 13)},
      {"shrink 64x40 to 20x13", scale(64, 40, 0, 7, 9, 20, 13)},
      {"shrink 320x200 to 1x1", scale(320, 200, 0, 150, 90, 1, 1)},
      {"shrink 255x255 to 254x3", scale(255, 255, 0, 3, 150, 254, 3)},
      {"both: 30x10 to 13x37", scale(30, 10, 0, 60, 60, 13, 37)},
      {"both: 9x40 to 41x7", scale(9, 40, 0, 61, 61, 41, 7)},
      {"odd sizes: 7x5 to 23x17", scale(7, 5, 0, 33, 77, 23, 17)},
      {"odd sizes: 13x11 to 5x29 at odd x", scale(13, 11, 0, 255, 3, 5, 29)},
      {"ties: 4x4 to 8x8 at even x, y", scale(4, 4, 0, 20, 20, 8, 8)},
      {"ties: 4x4 to 8x8 at odd x, y", scale(4, 4, 0, 21, 21, 8, 8)},
      {"ties: 6x6 to 4x4 (step 1.5)", scale(6, 6, 0, 30, 31, 4, 4)},
      {"ties: 10x10 to 4x4 at odd x (step 2.5)", scale(10, 10, 0, 31, 30, 4, 4)},
      {"ties: 3x5 to 2x2 at odd x, y", scale(3, 5, 0, 33, 35, 2, 2)},
      {"steps that are not binary fractions: 10x10 to 3x7", scale(10, 10, 0, 12, 180, 3, 7)},
      // Steps 5/6 and 7/10: the sums reach exact halves after several inexact additions.
      {"inexact steps with exact halves: 5x7 to 6x10", scale(5, 7, 0, 140, 140, 6, 10)},
      {"inexact steps with exact halves at odd x, y: 35x49 to 42x70", scale(35, 49, 0, 171, 101, 42, 70)},
      {"long sums: 1x1000 to 1x37 at x 32000", scale(1, 1000, 0, 32000, 3, 1, 37)},
      {"own size equals a plain copy", scale(21, 13, 0, 70, 70, 21, 13)},
      {"across the right edge into the next rows", scale(16, 16, 0, 310, 20, 30, 30)},
      {"below the frame, into the tail and round to the top", scale(20, 20, 0, 100, 190, 40, 40)},
      {"above and left of the frame", scale(20, 20, 0, -10, -6, 33, 33)},
      {"far away coordinates", scale(8, 8, 0, -31000, 30000, 24, 24)},
      {"pixels wrapping at the source window's end", scale(40, 30, 0xFB00, 50, 50, 80, 45)},
      {"header width past 32767 gives a negative step", scale(33000, 1, 0, 10, 10, 64, 3)},
      {"source in the back buffer, drawn over itself",
       [back] {
         Place(back, 64000, 30, 20);
         FbScaleImage(0, 195, 320, 9, back, 64000);
       }},
      {"source in the frame, enlarged over itself",
       [back] {
         Place(back, 100 * 320, 60, 40);
         FbScaleImage(5, 5, 200, 150, back, 100 * 320);
       }},
      {"keyed 16x16 to 40x24", keyed(16, 16, 50, 50, 40, 24, 3)},
      {"keyed by the low byte only, shrinking", keyed(50, 50, 51, 49, 17, 19, 0x7F00 + 40)},
      {"keyed key 0, enlarging odd", keyed(9, 7, 99, 101, 29, 23, 0)},
  };
  Check(cases, kScale, std::size(kScale));
}

TEST_F(PixelHashes, RotatedImages) {
  const Segment img = Images();
  auto rotate = [img](uint16_t w, uint16_t h, int16_t cx, int16_t cy, float angle) {
    return [=] {
      Place(img, 0, w, h);
      FbRotateImage(cx, cy, angle, img, 0);
    };
  };
  const Segment back = FbBufferSegment();
  const std::vector<Case> cases = {
      {"16x16 at 0", rotate(16, 16, 160, 100, 0.0f)},
      {"16x16 at -0", rotate(16, 16, 160, 100, -0.0f)},
      {"16x16 at pi/4", rotate(16, 16, 160, 100, kPi / 4)},
      {"16x16 at pi/2", rotate(16, 16, 160, 100, kPi / 2)},
      {"16x16 at pi", rotate(16, 16, 160, 100, kPi)},
      {"16x16 at 3pi/2", rotate(16, 16, 160, 100, 3 * kPi / 2)},
      {"16x16 at 2pi", rotate(16, 16, 160, 100, 2 * kPi)},
      {"16x16 at pi/3 (cosine one half)", rotate(16, 16, 160, 100, kPi / 3)},
      {"16x16 at pi/6 (sine one half)", rotate(16, 16, 160, 100, kPi / 6)},
      {"16x16 at -pi/4", rotate(16, 16, 160, 100, -kPi / 4)},
      {"16x16 at -2.5", rotate(16, 16, 160, 100, -2.5f)},
      {"16x16 at 100", rotate(16, 16, 160, 100, 100.0f)},
      {"16x16 at -1000.5", rotate(16, 16, 160, 100, -1000.5f)},
      {"16x16 at 1e6", rotate(16, 16, 160, 100, 1.0e6f)},
      {"16x16 at 1e-4", rotate(16, 16, 160, 100, 1.0e-4f)},
      {"16x16 at 1e-6", rotate(16, 16, 160, 100, 1.0e-6f)},
      {"16x16 at 1e-30", rotate(16, 16, 160, 100, 1.0e-30f)},
      {"16x16 at the smallest float", rotate(16, 16, 160, 100, 1.0e-45f)},
      {"16x16 just off pi/2", rotate(16, 16, 160, 100, std::nextafter(kPi / 2, 2.0f))},
      {"16x16 at infinity", rotate(16, 16, 160, 100, INFINITY)},
      {"16x16 at NaN", rotate(16, 16, 160, 100, NAN)},
      {"odd 7x5 at 0.7", rotate(7, 5, 100, 60, 0.7f)},
      {"odd 33x17 at -1.1", rotate(33, 17, 150, 80, -1.1f)},
      {"1x1 at 2", rotate(1, 1, 10, 10, 2.0f)},
      {"1x64 at pi/3", rotate(1, 64, 90, 90, kPi / 3)},
      {"100x100 at 0.3, larger than it is drawn", rotate(100, 100, 160, 100, 0.3f)},
      {"clipped at the left edge", rotate(40, 30, 3, 100, 0.4f)},
      {"clipped at the right edge", rotate(40, 30, 316, 100, 0.4f)},
      {"clipped at the top edge", rotate(40, 30, 160, 2, 0.4f)},
      {"clipped at the bottom edge", rotate(40, 30, 160, 197, 0.4f)},
      {"clipped at the top-left corner", rotate(40, 30, 0, 0, 2.2f)},
      {"clipped at the bottom-right corner", rotate(40, 30, 319, 199, -2.2f)},
      {"wholly off the frame", rotate(40, 30, -100, 400, 1.0f)},
      // Sums that pass 32,767 wrap in 16 bits, here back on to the frame's left end.
      {"a row of 65,532 pixels upright, its x wrapping", rotate(65532, 1, -32768, 50, 0.0f)},
      {"a row of 65,532 pixels upright", rotate(65532, 1, 32000, 100, 0.0f)},
      {"a row of 65,532 pixels at pi", rotate(65532, 1, -32500, 60, kPi)},
      // Sine 2^-13 and 2^-15: column 4,096 (16,384) lies exactly half a pixel down.
      {"a row of 65,532 pixels at 2^-13, exact halves", rotate(65532, 1, 4096 + 160, 100, 0x1p-13f)},
      {"a row of 65,532 pixels at 2^-15, exact halves", rotate(65532, 1, 16384 + 160, 100, 0x1p-15f)},
      {"a row of 65,532 pixels at 3e-5", rotate(65532, 1, 16384 + 160, 100, 3.0e-5f)},
      // NaN rounds to -32768 everywhere, which the 16-bit sums carry to (0, 0).
      {"NaN about a centre that carries it on to the frame", rotate(16, 16, -32768, -32768, NAN)},
      {"keyed 16x16 at 0.8",
       [img] {
         Place(img, 0, 16, 16);
         FbRotateImageTransparent(160, 100, 0.8f, img, 0, 0x4400 + 14);
       }},
      {"keyed 31x9 at -2",
       [img] {
         Place(img, 0, 31, 9);
         FbRotateImageTransparent(20, 190, -2.0f, img, 0, 3);
       }},
      {"source in the back buffer, drawn over itself",
       [back] {
         Place(back, 0, 24, 18);
         FbRotateImage(10, 10, 0.6f, back, 0);
       }},
      {"a sweep of 200 angles from -10 to 10, each on a fresh frame",
       [this, img] {
         uint64_t all = 0;
         Place(img, 0, 16, 16);
         for (int k = -100; k < 100; ++k) {
           Paint();
           FbRotateImage(160, 100, static_cast<float>(k) / 10.0f, img, 0);
           all = testsupport::FoldHash(all, BlockHash());
         }
         // The sweep's own hash goes into the frame that is hashed.
         Paint();
         for (int i = 0; i < 8; ++i) Back()[i] = static_cast<uint8_t>(all >> (8 * i));
       }},
  };
  Check(cases, kRotate, std::size(kRotate));
}

TEST_F(PixelHashes, TransparentPuts) {
  const Segment img = Images();
  auto put = [img](uint16_t w, uint16_t h, uint16_t off, int16_t x, int16_t y, int16_t key) {
    return [=] {
      Place(img, off, w, h);
      FbPutImageTransparent(x, y, img, off, key);
    };
  };
  const Segment back = FbBufferSegment();
  const std::vector<Case> cases = {
      {"16x16 keyed", put(16, 16, 0, 100, 50, 3)},
      {"the whole frame keyed", put(320, 200, 0, 0, 0, 40)},
      {"key 0", put(33, 21, 0, 7, 9, 0)},
      {"key from the low byte only", put(33, 21, 0, 8, 9, 0x2200 + 14)},
      {"across the right edge", put(24, 10, 0, 310, 50, 3)},
      {"rows wider than the frame", put(400, 6, 0, 17, 30, 3)},
      {"above and left of the frame", put(24, 20, 0, -8, -4, 3)},
      {"below the frame into the tail", put(30, 20, 0, 5, 190, 3)},
      {"past the back buffer's end, round to the top", put(300, 12, 0, 10, 202, 3)},
      {"destination row crossing the window's end", put(200, 3, 0, 250, 204, 3)},
      {"source wrapping at its window's end", put(64, 40, 0xF800, 40, 40, 3)},
      {"source row crossing its window's end", put(300, 3, 0xFE00, 1, 100, 3)},
      {"a whole window of source, wrapping", put(252, 260, 0x8000, 3, 3, 100)},
      // Pixels from offset 1,004 = (44, 3): drawn one byte to the right of them, and one to the left.
      {"source in the frame, drawn one byte after itself",
       [back] {
         Place(back, 1000, 100, 50);
         FbPutImageTransparent(45, 3, back, 1000, 3);
       }},
      {"source in the frame, drawn one byte before itself",
       [back] {
         Place(back, 1000, 100, 50);
         FbPutImageTransparent(43, 3, back, 1000, 3);
       }},
      {"source in the tail drawn over the bottom rows",
       [back] {
         Place(back, 64000, 40, 30);
         FbPutImageTransparent(0, 190, back, 64000, 9);
       }},
  };
  Check(cases, kPutTransparent, std::size(kPutTransparent));
}

TEST_F(PixelHashes, OpaquePuts) {
  const Segment img = Images();
  auto put = [img](uint16_t w, uint16_t h, uint16_t off, int16_t x, int16_t y) {
    return [=] {
      Place(img, off, w, h);
      FbPutImage(x, y, img, off);
    };
  };
  const Segment back = FbBufferSegment();
  const std::vector<Case> cases = {
      {"16x16", put(16, 16, 0, 100, 50)},
      {"widths of every copy length",
       [img] {
         for (uint16_t w = 1; w <= 40; ++w) {
           const uint16_t off = static_cast<uint16_t>(w * 200);
           Place(img, off, w, 3);
           FbPutImage(static_cast<int16_t>(w * 7 % 280), static_cast<int16_t>(w * 4), img, off);
         }
       }},
      {"the whole frame", put(320, 200, 0, 0, 0)},
      {"width 0", put(0, 5, 0, 10, 10)},
      {"across the right edge into the next rows", put(24, 10, 0, 310, 50)},
      {"rows wider than the frame", put(400, 6, 0, 17, 30)},
      {"above and left of the frame", put(24, 20, 0, -8, -4)},
      {"below the frame into the tail", put(30, 20, 0, 5, 190)},
      {"past the back buffer's end, round to the top", put(300, 12, 0, 10, 202)},
      {"destination row crossing the window's end", put(200, 3, 0, 250, 204)},
      {"last row ending at the window's end", put(16, 2, 0, 0x10000 - 16 - 320 * 204 - 320, 204)},
      {"source wrapping at its window's end", put(64, 40, 0xF800, 40, 40)},
      {"source ending at its window's end", put(16, 16, 0x10000 - 4 - 256, 40, 40)},
      {"source in the frame, drawn one byte after itself",
       [back] {
         Place(back, 1000, 100, 50);
         FbPutImage(45, 3, back, 1000);
       }},
      {"source in the frame, drawn one byte before itself",
       [back] {
         Place(back, 1000, 100, 50);
         FbPutImage(43, 3, back, 1000);
       }},
      {"source in the frame, drawn on a row below itself",
       [back] {
         Place(back, 1000, 16, 16);
         FbPutImage(44, 4, back, 1000);
       }},
      {"source in the tail drawn over the bottom rows",
       [back] {
         Place(back, 64000, 40, 30);
         FbPutImage(0, 190, back, 64000);
       }},
  };
  Check(cases, kPut, std::size(kPut));
}

TEST_F(PixelHashes, FilledBoxes) {
  auto box = [](int16_t x, int16_t y, int16_t w, int16_t h) {
    return [=] { FbFillBox(x, y, w, h, 0x1200 + 77); };
  };
  const std::vector<Case> cases = {
      {"16x16", box(100, 50, 16, 16)},
      {"widths of every fill length",
       [] {
         for (int16_t w = 1; w <= 40; ++w)
           FbFillBox(static_cast<int16_t>(w * 7 % 280), static_cast<int16_t>(w * 4), w, 3, w);
       }},
      {"the whole frame", box(0, 0, 320, 200)},
      {"width 0 and negative: the span turns round", box(50, 20, -30, 4)},
      {"height 0 and negative",
       [] {
         FbFillBox(5, 5, 10, 0, 1);
         FbFillBox(5, 5, 10, -3, 1);
       }},
      {"clamped at every edge", box(-20, -30, 400, 300)},
      {"past the right edge", box(300, 60, 50, 8)},
      {"past the bottom, on the last row again and again", box(10, 190, 30, 2000)},
      {"rows past 32767 round to row 0", box(40, 32760, 20, 30)},
      {"tall from far above", box(60, -32768, 8, 32767)},
  };
  Check(cases, kFillBox, std::size(kFillBox));
}

}  // namespace
