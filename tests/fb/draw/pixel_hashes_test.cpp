// Reference hashes of the whole back-buffer block after resized, turned, keyed and plain images,
// filled boxes and filled triangles are drawn: the pixels these operations write are fixed, so
// any change of how they are computed must leave every hash as it is.
//
// The expected tables were made by the code before any of these operations was made faster
// (the triangles' by the code that summed their edges in the x87's own 80-bit long double):
//   GR_PRINT_HASHES=1 build/test_fb_draw --gtest_filter='PixelHashes.*'
// and pasted below. Print them again only for a change that is meant to change pixels.
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "tests/fb/draw/draw_fixture.h"
#include "tests/support/pixel_hash.h"

namespace {

// The float nearest to pi, so kPi / 2 is close to a quarter turn but not exactly one. The rotation
// hashes hold for these rounded angles, and a double or a longer literal here could move pixels
// that lie near a rounding edge.
constexpr float kPi = std::numbers::pi_v<float>;

// Reproducible pseudo-random coordinates for the sweeps.
struct Lcg {
  // Holds the seed at first and is stepped before each number is made, so the seed itself is not
  // handed out. The same seed and the same sequence of calls give the same numbers, which the
  // sweeps' fixed hashes depend on.
  uint64_t state;
  // Returns a number from lo to hi, both included. hi must not be below lo, since hi == lo - 1
  // would divide by zero, and both must fit in 16 bits or the final cast would change the value.
  // Between(-8, 328) picks one of 337 values and adds -8.
  int16_t Between(int lo, int hi) {
    // Unsigned arithmetic wraps modulo 2^64 by definition, so the sequence is the same on every
    // compiler.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The low bits of a generator modulo 2^64 repeat after short periods, so the top 31 bits are
    // used. The remainder is at most hi - lo, at most 65,535 for the full 16-bit range, and so
    // fits an int before lo is added.
    return static_cast<int16_t>(lo + static_cast<int>((state >> 33) % static_cast<uint64_t>(hi - lo + 1)));
  }
};

// One row of a reference table. Rows are matched to cases by position and then by name, so a case
// that is added, removed or moved needs the same change in its table.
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
    {"twice the size at odd x, y: 100x60 to 200x120", 0x22fdc51e28ecad11ull},
    {"three times the size: 50x40 to 150x120", 0xde5d986e8ee1e65dull},
    {"twice the size keyed: 64x50 to 128x100", 0x5eb36cdfa3f33020ull},
    {"twice the size across the right edge: 40x20 to 80x40", 0x3b65b7cd3902fd28ull},
};
// Equal hashes here are meaningful. 1e-4 and the smaller angles match angle 0 because a 16x16
// image turned that little moves no pixel by anything near half a pixel. Infinity, NaN and "wholly
// off the frame" share the hash of a painted block on which nothing was drawn, the same value as
// "width 0" in kPut.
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
    {"a whole turn in 256 steps, each on a fresh frame", 0xe635901864f658ffull},
    {"a sweep of 1,000 angles of every size, each on a fresh frame", 0x98ad446b3d04a15cull},
};
// "width 0" has the hash of the untouched painted block. The cases with a source in the frame or
// the tail read and write the same segment, so their hashes also fix the order in which bytes are
// read and written.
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
// "clamped at every edge" must equal "the whole frame": a 400x300 box from (-20, -30) covers all
// 320x200 pixels and is cut to them. "height 0 and negative" has the untouched block's hash.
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
// Many of these cases repeat the geometry of kPut with a key added, so a difference between the
// two drawing paths can be traced to the skipping of keyed pixels.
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
// The four "draws nothing" cases, whether flat, a single point or with a vertex above the frame,
// share the hash of the untouched painted block. The cases named for halves put an edge's exact x
// midway between two columns, where the smallest change in the arithmetic picks the other pixel.
const Expected kTriangle[] = {
    {"shallow: wide over three rows", 0xcb9519649b509ef7ull},
    {"steep: tall and narrow", 0x49e176a09952f522ull},
    {"middle vertex right of the long edge", 0x14a83776ed885872ull},
    {"middle vertex left of the long edge", 0x6245d08c5b22aa49ull},
    {"small, with short edges 3 and -1", 0xb09b3f309fc28805ull},
    {"flat top", 0x4700015093472fa1ull},
    {"flat top, its points the other way round", 0x49c7f2ad8bb833a5ull},
    {"flat bottom", 0xcdd4da699004bfbcull},
    {"one row high, flat bottom", 0x028f4995341f2a00ull},
    {"one row high, flat top", 0x4d6ebcf615e9d3e1ull},
    {"the whole frame in two", 0xd2628e1f6f168d64ull},
    {"three points on one row draw nothing", 0xe71f3f3436ba9725ull},
    {"one point three times draws nothing", 0xe71f3f3436ba9725ull},
    {"two points the same", 0x6b50385b6d9803b5ull},
    {"three points on a slanted line", 0x8e53c393f1c13c2eull},
    {"a vertical sliver", 0x8605a3bd7a4459faull},
    {"colour from the low byte", 0xc3f58ac64447851bull},
    {"left of the frame, clamped onto column 0", 0x56f31ebda4672e4cull},
    {"right of the frame, clamped onto column 319", 0xf4f63f7755b1a547ull},
    {"wholly off to the left", 0x1ca46c8431f66141ull},
    {"below the frame, clamped onto the last row", 0x3c5b7aa6cd47c896ull},
    {"wholly below the frame", 0x9427e4f0ed74ab4bull},
    {"the whole 16-bit range of x across", 0xfdd783e4d98e182dull},
    {"the whole 16-bit range of x and y", 0xb53547cb74dbbd72ull},
    {"a vertex above the frame draws nothing", 0xe71f3f3436ba9725ull},
    {"a vertex at y -32768 draws nothing", 0xe71f3f3436ba9725ull},
    {"long edge through a half: 39 across 14 rows", 0x0248f838cdd7ce8aull},
    {"long edge through a half from an odd x", 0x27f6b620f89c0385ull},
    {"long edge through a half, carried into the lower half", 0x5b9a4b5d4c87daedull},
    {"short edges through halves: 7 over 6 and -9 over 10", 0x40dbae46fe5fb634ull},
    {"short edges through halves, mirrored", 0x41432b6564664b87ull},
    {"flat top and long edge through halves: 5 over 30", 0x3db19ec8b300988dull},
    {"upper edge through halves every 98 rows: 1 across 98", 0x49dbb50b39e60868ull},
    {"a long edge of 198 rows through a half at its 99th", 0x626e4c382aee5d21ull},
    {"edges through halves: odd widths over even heights", 0x5322ff09bdb6c33bull},
    {"a sweep of 400 triangles in and around the frame, each on a fresh frame", 0x711acca9d53bba10ull},
    {"a sweep of 100 triangles with x anywhere in 16 bits", 0x6750c99e12a9739aull},
};
// clang-format on

class PixelHashes : public DrawTest {
 protected:
  // The base fixture is set up first, then the block for source images is taken. A failed ASSERT
  // here makes GoogleTest skip the test body, so no case places an image in segment 0.
  void SetUp() override {
    DrawTest::SetUp();
    images_ = FbAllocBlock(0xFFFF);  // a whole window, so images can sit at its end
    ASSERT_NE(images_, 0);
  }

  // Every byte of the block different from its neighbours, so a byte written in the wrong
  // place or left unwritten shows in the hash.
  void Paint() {
    // Neighbours in a row differ by 7, or by 8 where i passes a multiple of 512. Without the
    // second term the pattern would repeat every 256 bytes throughout; with it, offset 512 holds 1
    // where offset 0 holds 0. The loop also covers the 1,536 bytes after the 64,000 of the frame.
    for (uint32_t i = 0; i < 0x10000; ++i) Back()[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
  }
  // A w x h image at seg:off whose bytes wrap inside the window like the operations' reads.
  // Every value 0..255 occurs, so each key matches some pixels.
  static void Place(Segment seg, uint16_t off, uint16_t w, uint16_t h) {
    // The header is two words, width then height, and the pixels follow it row by row with no
    // padding. An image therefore takes w * h + 4 bytes, and must not take more than 65,536 or its
    // last pixels would wrap on to its own header.
    dosmem::PokeWord(seg, off, w);
    dosmem::PokeWord(seg, static_cast<uint16_t>(off + 2), h);
    // A 16-bit offset, so that ++at goes from 65,535 to 0 and the image continues at the start of
    // the window. A wider type would run past the segment's end in the wrapping cases.
    uint16_t at = static_cast<uint16_t>(off + 4);
    // Pixel (column j, row i) is i * 37 + j * 11 + 3 modulo 256: the first is 3, the one to its
    // right 14, the one below it 40. Several cases use these three values as keys so that pixels
    // near the image's start are left out. With h or w zero just the header is written.
    for (uint32_t i = 0; i < h; ++i)
      for (uint32_t j = 0; j < w; ++j, ++at) dosmem::Poke(seg, at, static_cast<uint8_t>(i * 37 + j * 11 + 3));
  }
  Segment Images() const { return images_; }
  // Hashes all 65,536 bytes, the tail below the frame included, so a write that strays off the
  // bottom or wraps round to the top is caught as well as a wrong pixel in the frame.
  uint64_t BlockHash() const { return testsupport::Fnv1a(Back(), 0x10000); }

  using Draw = std::function<void()>;
  // A named drawing that is run later by Check. Anything that prepares the back buffer has to
  // happen inside draw, because Check repaints that buffer just before calling it.
  struct Case {
    std::string name;
    Draw draw;
  };

  // Paints, draws and hashes each case; compares with the table, or prints it.
  void Check(const std::vector<Case>& cases, const Expected* expected, size_t count) {
    // In printing mode nothing is compared, so the test passes whatever is drawn. The rows come
    // out in the tables' own format, in the order of the cases, with the name printed unescaped: a
    // quote or backslash in a name would make a row that cannot be pasted back.
    if (testsupport::PrintingHashes()) {
      for (const auto& c : cases) {
        // Painting comes before the draw in both modes, so no case sees what the one before it
        // drew. It would also wipe out a source image placed in the back buffer any earlier than
        // this.
        Paint();
        c.draw();
        std::printf("    {\"%s\", 0x%016llxull},\n", c.name.c_str(),
                    static_cast<unsigned long long>(BlockHash()));
      }
      return;
    }
    // This has to stop the function, not merely report: the loop below indexes both lists up to
    // count and would read past the end of the shorter one.
    ASSERT_EQ(cases.size(), count) << "the table of expected hashes has another number of cases";
    for (size_t k = 0; k < count; ++k) {
      SCOPED_TRACE(cases[k].name);
      // A name out of step means that the hashes from here on belong to other cases, so the run
      // ends. A wrong hash is reported with EXPECT instead, and the remaining cases still run,
      // which shows how far a change of pixels reaches.
      ASSERT_EQ(cases[k].name, expected[k].name);
      Paint();
      cases[k].draw();
      EXPECT_EQ(BlockHash(), expected[k].hash) << "if this changes, the pixels changed";
    }
  }

 private:
  Segment images_ = 0;
};

// Runs plain and keyed scaling through enlarging, shrinking, ties in the source position, wrapping
// at either window and sources that lie under their own destination. The helpers build closures,
// and nothing is drawn until Check calls them.
TEST_F(PixelHashes, ScaledImages) {
  const Segment img = Images();
  // Source w x h placed at `off` of the image window, drawn at (x, y) as width x height.
  auto scale = [img](uint16_t w, uint16_t h, uint16_t off, int16_t x, int16_t y, int16_t width,
                     int16_t height) {
    // Captures by value because the closure outlives this call: the parameters of the helper are
    // gone by the time Check runs it.
    return [=] {
      // The image is placed anew on each run, since most cases use offset 0 and would otherwise
      // find the header and pixels of the case before.
      Place(img, off, w, h);
      FbScaleImage(x, y, width, height, img, off);
    };
  };
  auto keyed = [img](uint16_t w, uint16_t h, int16_t x, int16_t y, int16_t width, int16_t height,
                     int16_t key) {
    // As for plain scaling, with the image fixed at offset 0 and a key passed on. The key 0x7F00 +
    // 40 used below has a high byte that no pixel can hold, and its low byte 40 is the first pixel
    // of row 1.
    return [=] {
      Place(img, 0, w, h);
      FbScaleImageTransparent(x, y, width, height, img, 0, key);
    };
  };
  const Segment back = FbBufferSegment();
  // Ties come from steps such as 6 / 4 = 1.5 and 10 / 4 = 2.5, whose multiples hit exact halves.
  // The offset 0xFB00 leaves 1,280 bytes before the window's end, fewer than the 1,204 that 40 x
  // 30 pixels and a header need plus 77, so a change of size there should be checked against
  // 65,536. A header width of 33,000 read as a signed word is -32,536.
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
         // Offset 64,000 is the first byte below the frame, and the image takes 604 bytes from
         // there. The nine rows drawn from y 195 reach offset 65,279, so rows 200 and on overwrite
         // the source while it is still in use, and the hash depends on when each byte is read.
         Place(back, 64000, 30, 20);
         FbScaleImage(0, 195, 320, 9, back, 64000);
       }},
      {"source in the frame, enlarged over itself",
       [back] {
         // Packed without gaps, the 2,404 bytes of this image lie in frame rows 100 to 107. The
         // 200x150 destination covers rows 5 to 154, and so writes over its source part of the way
         // down.
         Place(back, 100 * 320, 60, 40);
         FbScaleImage(5, 5, 200, 150, back, 100 * 320);
       }},
      {"keyed 16x16 to 40x24", keyed(16, 16, 50, 50, 40, 24, 3)},
      {"keyed by the low byte only, shrinking", keyed(50, 50, 51, 49, 17, 19, 0x7F00 + 40)},
      {"keyed key 0, enlarging odd", keyed(9, 7, 99, 101, 29, 23, 0)},
      {"twice the size at odd x, y: 100x60 to 200x120", scale(100, 60, 0, 61, 33, 200, 120)},
      {"three times the size: 50x40 to 150x120", scale(50, 40, 0, 20, 30, 150, 120)},
      {"twice the size keyed: 64x50 to 128x100", keyed(64, 50, 40, 51, 128, 100, 7)},
      {"twice the size across the right edge: 40x20 to 80x40", scale(40, 20, 0, 280, 150, 80, 40)},
  };
  // The count comes from the table itself, so a row left out of it is reported as a different
  // number of cases.
  Check(cases, kScale, std::size(kScale));
}

// Covers quarter and half turns, angles too small to matter, huge and non-finite angles, each edge
// of the frame, and very long rows whose coordinates pass the 16-bit range. Three sweeps then
// condense many drawings into one hash each.
TEST_F(PixelHashes, RotatedImages) {
  const Segment img = Images();
  auto rotate = [img](uint16_t w, uint16_t h, int16_t cx, int16_t cy, float angle) {
    return [=] {
      // The largest image used here, 65,532 x 1, fills the window exactly together with its 4
      // header bytes. One pixel more would wrap round and overwrite the width.
      Place(img, 0, w, h);
      FbRotateImage(cx, cy, angle, img, 0);
    };
  };
  const Segment back = FbBufferSegment();
  // Pairs of cases guard against shortcuts: -0 and 2 pi must give the same pixels as 0, and the
  // float next to kPi / 2 the same as kPi / 2 itself. The NaN cases differ just in the centre,
  // which decides whether the wrapped sums land on the frame.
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
         // The key's low byte is 14, the second pixel of the first row, while its high byte 0x44
         // matches no pixel. Comparing whole words would therefore leave nothing out and change
         // the hash.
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
         // The image's 436 bytes fill row 0 and the first 116 columns of row 1, next to the centre
         // (10, 10) it is drawn about. Header and pixels lie where the turned image may write, so
         // the hash fixes what has been read by then.
         Place(back, 0, 24, 18);
         FbRotateImage(10, 10, 0.6f, back, 0);
       }},
      {"a sweep of 200 angles from -10 to 10, each on a fresh frame",
       [this, img] {
         uint64_t all = 0;
         // Placing the image once is enough for the whole sweep: Paint touches the back buffer
         // alone, and the image is in a block of its own.
         Place(img, 0, 16, 16);
         // The angles run from -10.0 to 9.9 in steps of a tenth. Each is worked out from k, not by
         // adding 0.1f again and again, so rounding errors do not build up along the sweep.
         for (int k = -100; k < 100; ++k) {
           Paint();
           FbRotateImage(160, 100, static_cast<float>(k) / 10.0f, img, 0);
           // Folds this frame's hash into the running one, so a single differing frame is meant to
           // show in the sweep's one table entry. That entry does not tell which angle changed.
           all = testsupport::FoldHash(all, BlockHash());
         }
         // The sweep's own hash goes into the frame that is hashed.
         Paint();
         // Writes the 64-bit result over the first eight pixels, low byte first. Shifting the
         // bytes out, not copying the integer's memory, keeps the hash independent of the host's
         // byte order.
         for (int i = 0; i < 8; ++i) Back()[i] = static_cast<uint8_t>(all >> (8 * i));
       }},
      {"a whole turn in 256 steps, each on a fresh frame",
       [this, img] {
         uint64_t all = 0;
         Place(img, 0, 16, 16);
         for (int k = 0; k < 256; ++k) {
           Paint();
           // Steps by 1/256 of a turn. As 256 is a power of two, k = 64 gives exactly kPi / 2 and
           // k = 128 exactly kPi, so the sweep passes through the same quarter turns as the single
           // cases. It stops at k = 255, one step short of the full turn.
           FbRotateImage(160, 100, static_cast<float>(k) * (2 * kPi / 256), img, 0);
           all = testsupport::FoldHash(all, BlockHash());
         }
         Paint();
         for (int i = 0; i < 8; ++i) Back()[i] = static_cast<uint8_t>(all >> (8 * i));
       }},
      // Floats of every size from 2^-20 to 2^30, both signs, drawn keyed and plain, near and
      // across the frame's edges.
      {"a sweep of 1,000 angles of every size, each on a fresh frame",
       [this, img] {
         uint64_t all = 0;
         Place(img, 0, 13, 9);
         Lcg lcg{7};
         for (int k = 0; k < 1000; ++k) {
           Paint();
           // The generator is called in a fixed order in each round: exponent, fraction, x, y.
           // Adding, dropping or swapping a call shifts all later numbers and so changes the
           // sweep's hash even if the drawing code is untouched.
           const int exponent = lcg.Between(-19, 31);
           // Runs from 1/32768 to 32767/32768, so it is never zero and is exact in a float. Scaled
           // by the exponent, the smallest possible angle is 2^-34 and the largest just under
           // 2^31.
           const float fraction = static_cast<float>(lcg.Between(1, 32767)) / 32768.0f;
           const float angle = std::ldexp(fraction, exponent) * (k % 2 ? 1.0f : -1.0f);
           // Initializers in one declaration are completed from left to right, so x takes its
           // number before y on every compiler. The ranges let the centre lie up to 8 pixels left
           // of or above the frame and 9 beyond its other edges.
           const int16_t x = lcg.Between(-8, 328), y = lcg.Between(-8, 208);
           // Multiples of 3 are drawn keyed, and as they alternate between even and odd, both
           // signs of angle occur with a key. k serves as the key too and passes 255 during the
           // sweep: k = 300 has the low byte 44.
           if (k % 3 == 0)
             FbRotateImageTransparent(x, y, angle, img, 0, k);
           else
             FbRotateImage(x, y, angle, img, 0);
           all = testsupport::FoldHash(all, BlockHash());
         }
         Paint();
         for (int i = 0; i < 8; ++i) Back()[i] = static_cast<uint8_t>(all >> (8 * i));
       }},
  };
  Check(cases, kRotate, std::size(kRotate));
}

// Unscaled keyed drawing, with rows that cross the edge of the frame, the end of the destination
// window and the end of the source window, and with sources that overlap their destination.
TEST_F(PixelHashes, TransparentPuts) {
  const Segment img = Images();
  auto put = [img](uint16_t w, uint16_t h, uint16_t off, int16_t x, int16_t y, int16_t key) {
    return [=] {
      Place(img, off, w, h);
      FbPutImageTransparent(x, y, img, off, key);
    };
  };
  const Segment back = FbBufferSegment();
  // The wrap cases follow from offset = y * 320 + x. A row at (250, 204) starts at 65,530, so 6 of
  // its 200 pixels fit before the window's end. At 0xFE00 the pixels start at 65,028, which leaves
  // 508 bytes: a 300-pixel source row 1 wraps at its column 208. The 252x260 image with its header
  // takes 65,524 bytes, 12 short of its own start.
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
         // The first pixel's destination is offset 1,005, where the second pixel is stored. A copy
         // that goes forward a byte at a time reads back what it has just written, while one that
         // reads a whole run first does not, so the hash tells the two apart.
         Place(back, 1000, 100, 50);
         FbPutImageTransparent(45, 3, back, 1000, 3);
       }},
      {"source in the frame, drawn one byte before itself",
       [back] {
         // Here the first destination byte is 1,003, the high byte of the height in the header.
         // That pixel is 3, which is also the key, so it is skipped and the height stays as it
         // was.
         Place(back, 1000, 100, 50);
         FbPutImageTransparent(43, 3, back, 1000, 3);
       }},
      {"source in the tail drawn over the bottom rows",
       [back] {
         // Image row 10 lands on frame row 200, offset 64,000, where the header is stored. From
         // there on the drawing runs over its own width and height, so reading them again later
         // would give other values.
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
  // Two cases are placed to end exactly at 65,535 without wrapping. Their x works out as -80: with
  // y 204 the first row starts at 65,200 and the second fills 65,520 to 65,535. The source offset
  // 65,276 leaves room for 4 header bytes and 256 pixels.
  const std::vector<Case> cases = {
      {"16x16", put(16, 16, 0, 100, 50)},
      {"widths of every copy length",
       [img] {
         // Widths 1 to 40 go through the short, odd and leftover lengths of a block copy. The
         // sources are 200 bytes apart and need at most 124. The destinations are 4 rows apart and
         // 3 high, and end at column 312 at the latest, so no image hides an error in another.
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
         // Opaque drawing does write the first pixel, 3, over the height's high byte at offset
         // 1,003: 50 becomes 0x0332, or 818. The hash therefore rests on the height having been
         // read before the first row is drawn.
         Place(back, 1000, 100, 50);
         FbPutImage(43, 3, back, 1000);
       }},
      {"source in the frame, drawn on a row below itself",
       [back] {
         // The 256 source pixels end at offset 1,259 and the destination starts at 4 * 320 + 44 =
         // 1,324. Source and destination share a segment and rows of the frame but no byte, unlike
         // the cases around this one.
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
    // The colour has a non-zero high byte, 0x12, over a low byte of 77, so the hashes also fix
    // what becomes of the part that does not fit in a pixel.
    return [=] { FbFillBox(x, y, w, h, 0x1200 + 77); };
  };
  // The last cases reach the ends of the 16-bit range. Starting at y 32,760, the ninth row is
  // 32,768, which is -32,768 as a signed word, so the box passes from below the frame to above it.
  // The box from -32,768 with height 32,767 has its last row at -2, still above the frame.
  const std::vector<Case> cases = {
      {"16x16", box(100, 50, 16, 16)},
      {"widths of every fill length",
       [] {
         // Lays the boxes out as the opaque copies of every width are, clear of each other and of
         // the right edge. Each box has its width as its colour, so a span that is too long or too
         // short cannot blend in with a neighbour.
         for (int16_t w = 1; w <= 40; ++w)
           FbFillBox(static_cast<int16_t>(w * 7 % 280), static_cast<int16_t>(w * 4), w, 3, w);
       }},
      {"the whole frame", box(0, 0, 320, 200)},
      {"width 0 and negative: the span turns round", box(50, 20, -30, 4)},
      {"height 0 and negative",
       [] {
         // Both calls share one case because neither may write anything: the expected hash is that
         // of the painted block alone.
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

TEST_F(PixelHashes, FilledTriangles) {
  auto tri = [](int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                int16_t colour = 0x4D) {
    // The points are passed in the order given, not sorted, so a case also tests how the vertices
    // are ordered by y. The default colour 0x4D serves wherever the colour is not the point of the
    // case.
    return [=] { FbFillTriangle({x1, y1}, {x2, y2}, {x3, y3}, colour); };
  };
  // Many triangles, each on a fresh frame; the hash of their hashes goes into the frame that
  // is hashed, as one case.
  auto sweep = [this](std::function<void(const std::function<void(FbPoint, FbPoint, FbPoint)>&)> each) {
    // Takes a function that is handed a draw callback and calls it once per triangle. It is copied
    // into the closure, since it must live until Check runs the case.
    return [this, each] {
      uint64_t all = 0;
      int colour = 1;
      each([&](FbPoint a, FbPoint b, FbPoint c) {
        Paint();
        // Cycles through 1 to 254 and then 0, so neighbouring triangles differ in colour. The
        // counter starts afresh on each run of the case, which keeps the hash the same however
        // often the case is run.
        FbFillTriangle(a, b, c, static_cast<int16_t>(colour++ % 255));
        all = testsupport::FoldHash(all, BlockHash());
      });
      Paint();
      for (int i = 0; i < 8; ++i) Back()[i] = static_cast<uint8_t>(all >> (8 * i));
    };
  };
  // Coordinates worked out as int need an explicit cast here, because a braced list does not
  // accept a narrowing conversion of a variable.
  const auto i16 = [](int v) { return static_cast<int16_t>(v); };
  // The slopes can be checked by hand. The points (0, 0), (6, 2), (2, 6) give short edges of 6 / 2
  // = 3 and -4 / 4 = -1 per row. An edge 1 across 98 rows is at a half on row 49, one 5 across 30
  // on row 3, and one 139 across 198 on row 99, at 69.5.
  const std::vector<Case> cases = {
      {"shallow: wide over three rows", tri(5, 100, 300, 102, 150, 103)},
      {"steep: tall and narrow", tri(100, 0, 103, 199, 97, 120)},
      {"middle vertex right of the long edge", tri(40, 30, 200, 90, 120, 170)},
      {"middle vertex left of the long edge", tri(200, 30, 40, 90, 120, 170)},
      {"small, with short edges 3 and -1", tri(0, 0, 6, 2, 2, 6)},
      {"flat top", tri(10, 10, 50, 10, 30, 50)},
      {"flat top, its points the other way round", tri(50, 10, 10, 10, 30, 50)},
      {"flat bottom", tri(160, 20, 20, 180, 300, 180)},
      {"one row high, flat bottom", tri(10, 10, 5, 11, 40, 11)},
      {"one row high, flat top", tri(5, 10, 40, 10, 10, 11)},
      {"the whole frame in two", tri(0, 0, 319, 0, 0, 199)},
      {"three points on one row draw nothing", tri(0, 5, 10, 5, 20, 5)},
      {"one point three times draws nothing", tri(50, 50, 50, 50, 50, 50)},
      {"two points the same", tri(30, 30, 30, 30, 80, 90)},
      {"three points on a slanted line", tri(10, 10, 20, 20, 40, 40)},
      {"a vertical sliver", tri(77, 3, 77, 150, 77, 60)},
      {"colour from the low byte", tri(20, 20, 90, 40, 50, 90, 0x3300 + 17)},
      {"left of the frame, clamped onto column 0", tri(-100, 20, -50, 150, 30, 90)},
      {"right of the frame, clamped onto column 319", tri(290, 10, 400, 80, 330, 190)},
      {"wholly off to the left", tri(-300, 40, -200, 60, -250, 120)},
      {"below the frame, clamped onto the last row", tri(160, 190, 0, 32767, 319, 32767)},
      {"wholly below the frame", tri(10, 300, 200, 500, 90, 900)},
      {"the whole 16-bit range of x across", tri(-32768, 0, 32767, 199, 0, 100)},
      {"the whole 16-bit range of x and y", tri(-32768, 0, 32767, 32767, -32768, 32767)},
      {"a vertex above the frame draws nothing", tri(10, -1, 0, 20, 20, 20)},
      {"a vertex at y -32768 draws nothing", tri(10, 20, 0, -32768, 20, 40)},
      // The long edge runs 39 across over 14 rows: its exact x is a half at the 7th row.
      {"long edge through a half: 39 across 14 rows", tri(100, 10, 140, 15, 61, 24)},
      {"long edge through a half from an odd x", tri(101, 10, 140, 15, 62, 24)},
      {"long edge through a half, carried into the lower half", tri(100, 10, 20, 20, 61, 24)},
      {"short edges through halves: 7 over 6 and -9 over 10", tri(50, 40, 57, 46, 48, 56)},
      {"short edges through halves, mirrored", tri(250, 40, 243, 46, 252, 56)},
      {"flat top and long edge through halves: 5 over 30", tri(60, 100, 200, 100, 65, 130)},
      {"upper edge through halves every 98 rows: 1 across 98", tri(150, 0, 151, 98, 40, 150)},
      {"a long edge of 198 rows through a half at its 99th", tri(10, 1, 300, 60, 149, 199)},
      {"edges through halves: odd widths over even heights", sweep([i16](const auto& draw) {
         // Even heights with odd widths put the long edge's middle row on an exact half: dx 5 over
         // dy 6 is at x0 + 2.5 on row 3. Starting from 150 and from 151 makes the whole part next
         // to that half both even and odd, which matters to a round-to-even rule. The loops draw
         // 2,400 triangles.
         for (int dy : {2, 6, 10, 12, 14, 18, 22, 30, 50, 98, 126, 198})
           for (int dx = -49; dx <= 49; dx += 2)
             for (int x0 : {150, 151}) {
               draw({i16(x0), 0}, {i16(x0 + dx), i16(dy)}, {i16(x0 - 3 * dx), i16(dy / 2)});
               // Starts one row lower and gives the middle vertex second, not third, so the same
               // long edge is met with another row offset and another order of points. With dy 198
               // the lowest point is at y 199, the frame's last row.
               draw({i16(x0), 1}, {i16(x0 + 7), i16(dy / 2 + 1)}, {i16(x0 + dx), i16(dy + 1)});
             }
       })},
      {"a sweep of 400 triangles in and around the frame, each on a fresh frame", sweep([](const auto& draw) {
         Lcg rng{12345};
         // The elements of a braced list are evaluated from left to right, so x takes its number
         // before y. The range of y starts at 0 because a vertex above the frame makes the whole
         // triangle draw nothing.
         auto point = [&rng] { return FbPoint{rng.Between(-40, 360), rng.Between(0, 230)}; };
         // The points are drawn last first, in sequence, so that every compiler makes the same
         // triangles (the order in which a call's arguments are worked out is not fixed).
         for (int k = 0; k < 400; ++k) {
           const FbPoint c = point(), b = point(), a = point();
           draw(a, b, c);
         }
       })},
      {"a sweep of 100 triangles with x anywhere in 16 bits", sweep([](const auto& draw) {
         Lcg rng{777};
         // With x anywhere from -32,768 to 32,767, two points can be up to 65,535 apart, which no
         // signed 16-bit difference can hold. y reaches 400, so many of these triangles also run
         // below the frame.
         auto point = [&rng] { return FbPoint{rng.Between(-32768, 32767), rng.Between(0, 400)}; };
         for (int k = 0; k < 100; ++k) {
           const FbPoint c = point(), b = point(), a = point();
           draw(a, b, c);
         }
       })},
  };
  Check(cases, kTriangle, std::size(kTriangle));
}

}  // namespace
