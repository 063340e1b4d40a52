// What the window shows while the program waits: the display as the program last left it,
// within a retrace, whether it then sleeps, waits for a key or goes on waiting for retraces.
// Read back from the window's own pixels, not from display memory.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "platform/run/quit_signal.h"
#include "platform/select/machines.h"
#include "tests/support/sdl_events.h"

namespace platform {
namespace {

SDL_Window* TheWindow() {
  SDL_Window* window = nullptr;
  for (uint32_t id = 1; window == nullptr && id < 4096; ++id) window = SDL_GetWindowFromID(id);
  return window;
}

using testsupport::WindowRgb;

class SdlPresentTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ClearQuitSignal();
    HostOptions options;
    options.square = true;
    options.scale = 1;
    std::string error;
    machine_ = CreateSdlMachine(options, &error);
    ASSERT_TRUE(machine_) << error;
    machine_->SetMode(0x13);
    SDL_Window* window = TheWindow();
    ASSERT_NE(window, nullptr);
    surface_ = SDL_GetWindowSurface(window);
    ASSERT_NE(surface_, nullptr);
    ASSERT_EQ(surface_->w, kWidth);
    ASSERT_EQ(surface_->h, kHeight);
  }

  void Fill(uint8_t colour) {
    std::vector<uint8_t> frame(kFrameBytes, colour);
    frame[123 * kWidth + 45] = static_cast<uint8_t>(colour + 1);  // not one colour only
    machine_->WriteFrame(frame.data());
  }

  // Runs `wait` while a second thread looks at the window four tenths of a second into it and
  // then types a key, which ends a wait for one. What the window showed then, and what the
  // display held as the wait began.
  void ShownDuring(const std::function<void()>& wait, std::vector<uint8_t>* shown,
                   std::vector<uint8_t>* held) {
    held->assign(kFrameBytes * 3, 0);
    machine_->RenderRgb(held->data());
    std::thread watcher([this, shown] {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      *shown = WindowRgb(surface_);
      testsupport::TypeKey(SDL_SCANCODE_X, "x");
    });
    wait();
    watcher.join();
    while (machine_->PollKey()) {}
  }

  std::unique_ptr<Machine> machine_;
  SDL_Surface* surface_ = nullptr;
};

TEST_F(SdlPresentTest, TheLastFrameAndColoursShowDuringTheWaitThatFollows) {
  uint8_t colours[kPaletteBytes];
  const struct Case {
    const char* name;
    std::function<void()> before;
    double seconds;  // of the wait that follows; 0 waits for a key
  } cases[] = {
      {"a flip, then a sleep",
       [&] {
         Fill(2);
         machine_->WaitRetraceStart();
         Fill(4);
       },
       1.0},
      {"a flip, then a wait for a key",
       [&] {
         Fill(2);
         machine_->WaitRetraceStart();
         Fill(4);
       },
       0},
      {"the first frame: a wait for the retrace, a flip, a sleep",
       [&] {
         machine_->SetMode(0x13);
         machine_->WaitRetraceStart();
         Fill(4);
       },
       1.0},
      {"the last step of a fade, then a wait for a key",
       [&] {
         Fill(9);
         machine_->ReadColours(colours);
         for (int step = 0; step < 8; ++step) {
           machine_->WaitRetraceStart();
           colours[9 * 3] = static_cast<uint8_t>(step * 8 + 7);
           machine_->WriteColours(colours);
         }
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    std::vector<uint8_t> shown, held;
    ShownDuring([&] { machine_->SleepOrKey(c.seconds); }, &shown, &held);
    EXPECT_TRUE(shown == held) << "the window does not show what the display holds";
  }
}

TEST_F(SdlPresentTest, AFrameLeftUnchangedIsNotDrawnAgain) {
  // A program that flips the same frame every retrace changes nothing on the screen; the
  // window then needs no drawing at all, so marks made on its pixels stay.
  Fill(3);
  machine_->WaitRetraceStart();
  machine_->WaitRetraceStart();
  auto* pixels = static_cast<uint32_t*>(surface_->pixels);
  pixels[0] = 0x00123456u;
  for (int i = 0; i < 3; ++i) {
    Fill(3);
    machine_->WaitRetraceStart();
  }
  EXPECT_EQ(pixels[0], 0x00123456u);
  Fill(5);
  machine_->WaitRetraceStart();
  machine_->WaitRetraceStart();
  EXPECT_NE(pixels[0], 0x00123456u);
}

}  // namespace
}  // namespace platform
