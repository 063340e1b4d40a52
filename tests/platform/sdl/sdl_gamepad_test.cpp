// Game controllers in the window machine, through SDL's virtual joystick opened as a game
// controller under the display-less video driver: what each button and the stick type, as the
// program reads typed keys, and pads plugged in and out while it runs.
#include "platform/sdl/sdl_gamepad.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/run/quit_signal.h"
#include "platform/select/machines.h"

namespace platform {
namespace {

std::vector<uint8_t> gPadScanBytes;
void RecordPadScanByte(uint8_t b) { gPadScanBytes.push_back(b); }

const std::string kLeft("\0K", 2);
const std::string kRight("\0M", 2);

// A virtual pad with every button and axis a game controller has.
int AttachPad() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  desc.name = "test pad";
  return SDL_JoystickAttachVirtualEx(&desc);
}

class SdlGamepadTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // The display-less driver gives no window the keyboard focus, and SDL drops a pad's
    // events while the program is in the background.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    ClearQuitSignal();
    gPadScanBytes.clear();
  }
  void TearDown() override {
    if (stick_) SDL_JoystickClose(stick_);
    machine_.reset();
    unsetenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS");
  }

  void StartMachine() {
    std::string error;
    machine_ = CreateSdlMachine(HostOptions{}, &error);
    ASSERT_TRUE(machine_) << error;
    machine_->SetKeyboardVector(RegisterKeyboardHandler(RecordPadScanByte));
  }

  // Plugs a pad in and lets the machine see it; the test's own handle sets its controls.
  void Plug() {
    int index = AttachPad();
    ASSERT_GE(index, 0) << SDL_GetError();
    stick_ = SDL_JoystickOpen(index);
    ASSERT_NE(stick_, nullptr) << SDL_GetError();
    EXPECT_EQ(Typed(), std::vector<std::string>{});
  }
  void Unplug() {
    SDL_JoystickID id = SDL_JoystickInstanceID(stick_);
    SDL_JoystickClose(stick_);
    stick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) { ASSERT_EQ(SDL_JoystickDetachVirtual(i), 0); }
    }
    EXPECT_EQ(Typed(), std::vector<std::string>{});
  }

  // Everything typed since the last call; polling lets SDL read the pad and send its events.
  // A key is let in at the retrace after it arrives, which on a busy machine can be a retrace
  // or two after the one first waited for.
  std::vector<std::string> Typed() {
    std::vector<std::string> keys;
    for (int retrace = 0; retrace < 4; ++retrace) {
      machine_->WaitRetraceStart();
      while (std::optional<std::string> key = machine_->PollKey()) keys.push_back(*key);
    }
    return keys;
  }
  std::vector<std::string> Press(SDL_GameControllerButton button) {
    SDL_JoystickSetVirtualButton(stick_, button, SDL_PRESSED);
    std::vector<std::string> down = Typed();
    SDL_JoystickSetVirtualButton(stick_, button, SDL_RELEASED);
    std::vector<std::string> up = Typed();
    EXPECT_EQ(up, std::vector<std::string>{}) << "letting go types nothing";
    return down;
  }
  std::vector<std::string> Stick(int16_t x) {
    SDL_JoystickSetVirtualAxis(stick_, SDL_CONTROLLER_AXIS_LEFTX, x);
    return Typed();
  }

  std::unique_ptr<Machine> machine_;
  SDL_Joystick* stick_ = nullptr;
};

TEST_F(SdlGamepadTest, EachButtonTypesItsKeyOnceAndNoScanCodes) {
  StartMachine();
  Plug();
  const struct {
    SDL_GameControllerButton button;
    std::vector<std::string> typed;
  } cases[] = {
      {SDL_CONTROLLER_BUTTON_A, {"U"}},
      {SDL_CONTROLLER_BUTTON_START, {"P"}},
      {SDL_CONTROLLER_BUTTON_B, {"\x1b"}},
      {SDL_CONTROLLER_BUTTON_BACK, {"\x1b"}},
      {SDL_CONTROLLER_BUTTON_Y, {"E"}},
      {SDL_CONTROLLER_BUTTON_X, {"D"}},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {kLeft}},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {kRight}},
      // Buttons the game has no use for type nothing.
      {SDL_CONTROLLER_BUTTON_DPAD_UP, {}},
      {SDL_CONTROLLER_BUTTON_GUIDE, {}},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
    EXPECT_EQ(Press(c.button), c.typed);
  }
  // Held: one key, however long.
  SDL_JoystickSetVirtualButton(stick_, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  EXPECT_EQ(Typed(), std::vector<std::string>{"U"});
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Typed(), std::vector<std::string>{});
  SDL_JoystickSetVirtualButton(stick_, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
  EXPECT_EQ(Typed(), std::vector<std::string>{});
  EXPECT_EQ(gPadScanBytes, std::vector<uint8_t>{}) << "a pad never reaches the keyboard vector";
}

TEST_F(SdlGamepadTest, StickTypesOneArrowPerPushPastItsDeadZone) {
  StartMachine();
  Plug();
  const struct {
    const char* name;
    int16_t x;
    std::vector<std::string> typed;
  } steps[] = {
      {"inside the dead zone", 12000, {}},
      {"pushed right", 20000, {kRight}},
      {"held right", 32767, {}},
      {"held right a while", 32767, {}},
      {"eased back, not yet at rest", 10000, {}},
      {"pushed again without resting", 25000, {}},
      {"at rest", 3000, {}},
      {"pushed right again", 17000, {kRight}},
      {"straight over to the left", -17000, {kLeft}},
      {"held left", -32768, {}},
      {"back to the middle", 0, {}},
      {"left again", -30000, {kLeft}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(Stick(s.x), s.typed);
  }
  // The other axes type nothing.
  Stick(0);
  SDL_JoystickSetVirtualAxis(stick_, SDL_CONTROLLER_AXIS_LEFTY, 32767);
  SDL_JoystickSetVirtualAxis(stick_, SDL_CONTROLLER_AXIS_RIGHTX, -32768);
  EXPECT_EQ(Typed(), std::vector<std::string>{});
  EXPECT_EQ(gPadScanBytes, std::vector<uint8_t>{});
}

TEST_F(SdlGamepadTest, PadsPluggedInBeforeOrWhileRunningAndOutAgain) {
  // Plugged in before the program starts.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  int early = AttachPad();
  ASSERT_GE(early, 0) << SDL_GetError();
  StartMachine();
  stick_ = SDL_JoystickOpen(early);
  ASSERT_NE(stick_, nullptr);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);  // the machine holds the subsystem now
  EXPECT_EQ(Typed(), std::vector<std::string>{});
  EXPECT_EQ(Press(SDL_CONTROLLER_BUTTON_A), std::vector<std::string>{"U"});

  // Pulled out while the stick was pushed, then plugged in again: a fresh stick at rest.
  EXPECT_EQ(Stick(30000), std::vector<std::string>{kRight});
  Unplug();
  Plug();
  EXPECT_EQ(Stick(30000), std::vector<std::string>{kRight});
  EXPECT_EQ(Press(SDL_CONTROLLER_BUTTON_START), std::vector<std::string>{"P"});

  // Two pads at once: each types for itself.
  SDL_Joystick* first = stick_;
  stick_ = nullptr;
  Plug();
  EXPECT_EQ(Press(SDL_CONTROLLER_BUTTON_Y), std::vector<std::string>{"E"});
  std::swap(first, stick_);
  EXPECT_EQ(Press(SDL_CONTROLLER_BUTTON_X), std::vector<std::string>{"D"});
  Unplug();
  stick_ = first;
  EXPECT_EQ(Press(SDL_CONTROLLER_BUTTON_B), std::vector<std::string>{"\x1b"});
  Unplug();
}

}  // namespace
}  // namespace platform
