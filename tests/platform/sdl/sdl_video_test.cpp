// The window drawn on its own surface: however frames, colours and modes follow each other, the
// window shows what one full drawing of the last frame shows.
#include "platform/sdl/sdl_video.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "platform/machine/platform.h"

namespace platform::sdl {
namespace {

// Puts one window through a chain of frame, colour, mode and size changes and checks after each
// that the pixels equal those of a forced full drawing. Open makes and reveals the window, Show
// draws into it, and Shown copies its surface into a plain vector that outlives the next drawing.
// The frame, the colours and the mode carry over from step to step, so the order of the steps is
// part of the test.
class SdlVideoTest : public testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a driver already chosen in the environment. SDL reads the variable
    // while the video subsystem starts, so it has to be set before that.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override {
    // The window goes first, so none is left alive when ReleaseVideo runs, even after an assertion
    // ended the test early.
    video_.reset();
    ReleaseVideo();
  }

  void Open(int scale, bool square) {
    HostOptions options;
    options.scale = scale;
    options.square = square;
    std::string error;
    video_ = Video::Open(options, &error);
    ASSERT_TRUE(video_) << error;
    ASSERT_TRUE(video_->DrawsOnSurface());
    video_->Reveal();  // as the machine does with the picture mode: a hidden window is not drawn
  }

  // The window's pixels, without the rows' padding and the unused top byte.
  std::vector<uint32_t> Shown() const {
    SDL_Surface* surface = SDL_GetWindowSurface(video_->Window());
    std::vector<uint32_t> pixels;
    if (!surface) return pixels;
    for (int y = 0; y < surface->h; ++y) {
      // The pitch counts bytes, so the row is found on a byte pointer before the cast to 32-bit
      // pixels.
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                          y * surface->pitch);
      for (int x = 0; x < surface->w; ++x) pixels.push_back(row[x] & 0xFFFFFFu);
    }
    return pixels;
  }

  std::unique_ptr<Video> video_;
};

TEST_F(SdlVideoTest, OnlyChangedRowsRedrawnYetTheSamePictureAsAFullDrawing) {
  struct Window {
    int scale;
    bool square;
  } windows[] = {{3, false}, {2, true}, {1, false}};
  enum class Step { kChangeRows, kRecolourUsed, kRecolourUnused, kTextMode, kPictureAgain, kResize };
  struct Case {
    const char* name;
    Step step;
    bool visible;  // whether the window must look different afterwards
  } steps[] = {
      {"a few rows", Step::kChangeRows, true},
      {"a colour that one row holds", Step::kRecolourUsed, true},
      {"a colour that no pixel holds", Step::kRecolourUnused, false},
      {"text mode", Step::kTextMode, true},
      {"the picture again, a row changed", Step::kPictureAgain, true},
      {"the window resized", Step::kResize, true},
      {"a few rows after the resize", Step::kChangeRows, true},
  };
  std::mt19937 random(5);
  for (const Window& w : windows) {
    SCOPED_TRACE(testing::Message() << "scale " << w.scale << (w.square ? " square" : " 4:3"));
    Open(w.scale, w.square);
    std::vector<uint8_t> frame(kFrameBytes);
    // Values stay below 200, also after the flips by 1 and 3 further down (199 becomes 198 or
    // 196), so colour 222 keeps its one pixel and colour 250 has none.
    for (uint8_t& p : frame) p = static_cast<uint8_t>(random() % 200);
    frame[77 * kWidth + 5] = 222;  // the only pixel of colour 222
    uint8_t colours[kPaletteBytes];
    for (uint8_t& c : colours) c = static_cast<uint8_t>(random() % 64);
    bool picture = true;
    video_->Show(frame.data(), colours, picture);
    std::vector<uint32_t> before = Shown();
    for (const Case& c : steps) {
      SCOPED_TRACE(c.name);
      switch (c.step) {
        case Step::kChangeRows:
          // Flips one pixel in each of five rows, at column y of row y. The second use of this
          // step puts the old values back, which is still a change from the step before.
          for (int y : {0, 1, 2, 120, 199}) frame[static_cast<size_t>(y * kWidth + y % kWidth)] ^= 1;
          break;
        // Colour components run from 0 to 63; flipping 32 moves one by half that range and keeps
        // it inside.
        case Step::kRecolourUsed: colours[222 * 3] ^= 32; break;
        case Step::kRecolourUnused: colours[250 * 3 + 1] ^= 32; break;
        case Step::kTextMode: picture = false; break;
        case Step::kPictureAgain:
          picture = true;
          frame[50 * kWidth + 9] ^= 3;
          break;
        case Step::kResize:
          SDL_SetWindowSize(video_->Window(), 500 + 100 * w.scale, 300 + 50 * w.scale);
          break;
      }
      video_->Show(frame.data(), colours, picture);
      // Read before Redraw, or the full drawing would only be compared with itself.
      std::vector<uint32_t> got = Shown();
      video_->Redraw();
      video_->Show(frame.data(), colours, picture);
      ASSERT_EQ(got, Shown());
      EXPECT_EQ(got != before, c.visible);
      before = got;
    }
    // Open assigns the new window before the old one is destroyed, so without this two would exist
    // at once.
    video_.reset();
  }
}

}  // namespace
}  // namespace platform::sdl
