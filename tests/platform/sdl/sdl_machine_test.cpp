// The window machine on SDL's display-less video driver: it starts, shows frames, takes
// keys, the mouse and the quit request from SDL events, and says why when no window opens.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/run/quit_signal.h"
#include "platform/select/machines.h"
#include "tests/support/environment.h"

// When SDL looks for a display and finds none, libdbus keeps a read buffer it never frees:
// not ours to mend, so the leak check is told to pass over it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace platform {
namespace {

std::vector<uint8_t> gScanBytes;
void RecordScanByte(uint8_t b) { gScanBytes.push_back(b); }

class SdlMachineTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ClearQuitSignal();
    gScanBytes.clear();
    std::string error;
    machine_ = CreateSdlMachine(HostOptions{}, &error);
    ASSERT_TRUE(machine_) << error;
  }

  static void PushKey(SDL_Scancode scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
  }
  static void PushText(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    SDL_PushEvent(&event);
  }
  static void PushButton(int button, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = static_cast<uint8_t>(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
  }

  std::unique_ptr<Machine> machine_;
};

TEST_F(SdlMachineTest, ModesFramesAndColours) {
  EXPECT_EQ(machine_->Mode(), 3);
  machine_->SetMode(0x13);
  EXPECT_EQ(machine_->Mode(), 0x13);
  uint8_t colours[kPaletteBytes], expected[kPaletteBytes];
  machine_->ReadColours(colours);
  DefaultColours(expected);
  EXPECT_EQ(std::memcmp(colours, expected, kPaletteBytes), 0);

  std::vector<uint8_t> frame(kFrameBytes, 0);
  frame[5 * kWidth + 7] = 1;
  machine_->WriteFrame(frame.data());
  colours[3] = 63;
  colours[4] = 32;
  colours[5] = 0;
  machine_->WriteColours(colours);
  machine_->WaitRetraceStart();  // presents; must not disturb what is shown
  std::vector<uint8_t> rgb(kFrameBytes * 3);
  machine_->RenderRgb(rgb.data());
  const uint8_t* p = &rgb[(5 * kWidth + 7) * 3];
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], Expand6(32));
  EXPECT_EQ(p[2], 0);

  // A new mode 13h clears the frame again.
  machine_->SetMode(0x13);
  machine_->RenderRgb(rgb.data());
  EXPECT_EQ(rgb[(5 * kWidth + 7) * 3], 0);
}

TEST_F(SdlMachineTest, TheWindowStaysHiddenUntilThePictureModeIsSet) {
  // Each machine has the one live window; earlier tests' windows are gone.
  SDL_Window* window = nullptr;
  for (uint32_t id = 1; window == nullptr && id < 4096; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
  machine_->SetMode(3);
  EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
  machine_->SetMode(0x13);
  EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
}

TEST_F(SdlMachineTest, WaitsEndAtTheNextRetraceStart) {
  for (int i = 0; i < 3; ++i) {
    int64_t before = machine_->Ticks();
    machine_->WaitRetraceStart();
    int64_t after = machine_->Ticks();
    EXPECT_GT(after / kTicksPerRetrace, before / kTicksPerRetrace);
  }
  int64_t before = machine_->Ticks();
  machine_->SleepOrKey(0.05);
  EXPECT_GE(machine_->Ticks() - before, kTicksPerSecond / 20);
}

TEST_F(SdlMachineTest, KeysAreQueuedOnceAndReachTheKeyboardVector) {
  machine_->SetKeyboardVector(RegisterKeyboardHandler(RecordScanByte));
  PushKey(SDL_SCANCODE_LEFT, true);
  PushKey(SDL_SCANCODE_LEFT, false);
  PushKey(SDL_SCANCODE_X, true);
  PushText("x");
  PushKey(SDL_SCANCODE_X, false);
  // A queued key ends a wait for a key at once, and stays queued.
  machine_->SleepOrKey(0);
  EXPECT_EQ(machine_->PollKey(), std::string("\0K", 2));
  EXPECT_EQ(machine_->PollKey(), "x");
  EXPECT_EQ(machine_->PollKey(), std::nullopt);
  EXPECT_EQ(gScanBytes, (std::vector<uint8_t>{0xE0, 0x4B, 0xE0, 0xCB, 0x2D, 0xAD}));
  machine_->SetKeyboardVector(kBiosKeyboardVector);
}

TEST_F(SdlMachineTest, MouseDriver) {
  EXPECT_EQ(machine_->MouseReset(), -1);
  machine_->MouseSetHorizontalRange(10, 300);
  machine_->MouseSetVerticalRange(5, 50);
  machine_->MouseSetPosition(400, 2);
  PushButton(SDL_BUTTON_LEFT, true);
  PushButton(SDL_BUTTON_RIGHT, true);
  MouseReading r = machine_->MouseState();
  EXPECT_EQ(r.x, 300);
  EXPECT_EQ(r.y, 5);
  EXPECT_EQ(r.buttons, 3);
  PushButton(SDL_BUTTON_LEFT, false);
  EXPECT_EQ(machine_->MouseState().buttons, 2);
}

TEST_F(SdlMachineTest, QuitRequestEndsEveryWait) {
  EXPECT_FALSE(machine_->QuitRequested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // The request is let in at the retrace start after the window saw it; on a loaded machine the
  // window may first look only after the next start has passed, so allow a few retraces.
  for (int i = 0; i < 10 && !machine_->QuitRequested(); ++i) machine_->WaitRetraceStart();
  EXPECT_TRUE(machine_->QuitRequested());
  machine_->SleepOrKey(0);  // would never return if the request were ignored
  machine_->WaitRetraceStart();
}

TEST_F(SdlMachineTest, SignalIsAQuitRequest) {
  EXPECT_FALSE(machine_->QuitRequested());
  std::raise(SIGTERM);
  EXPECT_TRUE(machine_->QuitRequested());
  machine_->SleepOrKey(0);
  ClearQuitSignal();
}

SDL_Window* TheWindow() {
  SDL_Window* window = nullptr;
  for (uint32_t id = 1; window == nullptr && id < 4096; ++id) window = SDL_GetWindowFromID(id);
  return window;
}

// The display-less driver's screen is 1024 x 768: a larger --scale opens the largest that fits.
TEST(SdlMachineWindow, OpensWithTheProgramsTitleAndNeverLargerThanTheScreen) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  const struct {
    const char* title;
    int scale;
    bool square;
    const char* shown;
    int w, h;
  } cases[] = {
      {"", 2, false, program_invocation_short_name, 640, 480},
      {"Gift Relay", 5, false, "Gift Relay", 960, 720},
      {"fbtool", 5, true, "fbtool", 960, 600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    HostOptions options;
    options.windowTitle = c.title;
    options.scale = c.scale;
    options.square = c.square;
    std::string error;
    std::unique_ptr<Machine> machine = CreateSdlMachine(options, &error);
    ASSERT_TRUE(machine) << error;
    SDL_Window* window = TheWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), c.shown);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

// The program's status follows its title; the picture is the program's own and stays as it is.
TEST(SdlMachineWindow, TheTitleSaysWhileTheProgramIsPaused) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  HostOptions options;
  options.windowTitle = "Gift Relay";
  options.scale = 1;
  std::string error;
  std::unique_ptr<Machine> machine = CreateSdlMachine(options, &error);
  ASSERT_TRUE(machine) << error;
  machine->SetMode(0x13);
  SDL_Window* window = TheWindow();
  ASSERT_NE(window, nullptr);
  const struct {
    const char* status;
    const char* shown;
  } steps[] = {{"paused", "Gift Relay (paused)"}, {"paused", "Gift Relay (paused)"}, {"", "Gift Relay"}};
  for (const auto& step : steps) {
    machine->ShowStatus(step.status);
    machine->WaitRetraceStart();
    EXPECT_STREQ(SDL_GetWindowTitle(window), step.shown) << step.status;
  }
}

TEST(SdlMachineStart, NoDisplaySaysSoAndSuggestsHeadless) {
  char emptyDir[] = "/tmp/sdl_no_display_XXXXXX";
  ASSERT_NE(mkdtemp(emptyDir), nullptr);
  struct Case {
    const char* name;
    const char* videoDriver;
  } cases[] = {
      {"a driver that does not exist", "no-such-display"},
      // SDL would fall back to a driver that shows nothing; that is no window either.
      {"no display server", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScopedEnvironment env;
    env.Set("SDL_VIDEODRIVER", c.videoDriver);
    env.Set("DISPLAY", ":31999");
    env.Set("WAYLAND_DISPLAY", nullptr);
    env.Set("XDG_RUNTIME_DIR", emptyDir);
    std::string error;
    std::unique_ptr<Machine> machine = CreateSdlMachine(HostOptions{}, &error);
    EXPECT_EQ(machine, nullptr);
    EXPECT_EQ(error.rfind("cannot open a window: ", 0), 0u) << error;
    const std::string tail = "; run with --headless to use the headless machine";
    ASSERT_GT(error.size(), tail.size() + 22);
    EXPECT_EQ(error.substr(error.size() - tail.size()), tail);
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  rmdir(emptyDir);
}

TEST(SdlMachineStart, NoDisplayPrintsNothingOfItsOwnSoTheProgramsLineIsTheOnlyOne) {
  // Without a runtime folder the Wayland client library says so on standard error itself.
  testsupport::ScopedEnvironment env;
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
    env.Set(name, nullptr);
  testing::internal::CaptureStderr();
  std::string error;
  std::unique_ptr<Machine> machine = CreateSdlMachine(HostOptions{}, &error);
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(machine, nullptr);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(error.rfind("cannot open a window: ", 0), 0u) << error;
}

}  // namespace
}  // namespace platform
