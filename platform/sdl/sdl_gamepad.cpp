// Controller events to typed keys, and the controllers plugged in and out.
#include "platform/sdl/sdl_gamepad.h"

#include <SDL2/SDL.h>

namespace platform::sdl {
namespace {

const std::string kLeft("\0K", 2);
const std::string kRight("\0M", 2);

}  // namespace

const std::vector<PadButtonKey>& PadButtonKeys() {
  // A starts and leaves the map as U does; Start pauses as P does; B and Back leave as Escape
  // does; Y shows the record (E) and X the demo (D).
  static const std::vector<PadButtonKey> keys = {
      {SDL_CONTROLLER_BUTTON_A, "U"},           {SDL_CONTROLLER_BUTTON_B, "\x1b"},
      {SDL_CONTROLLER_BUTTON_BACK, "\x1b"},     {SDL_CONTROLLER_BUTTON_START, "P"},
      {SDL_CONTROLLER_BUTTON_Y, "E"},           {SDL_CONTROLLER_BUTTON_X, "D"},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kLeft}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kRight},
  };
  return keys;
}

int StickState(int previous, int value, bool* pushed) {
  *pushed = false;
  const int side = value <= -kStickPush ? -1 : value >= kStickPush ? 1 : 0;
  if (side != 0 && side != previous) {
    *pushed = true;
    return side;
  }
  if (previous != 0 && value > -kStickRelease && value < kStickRelease) return 0;
  return previous;
}

bool Gamepads::Start() {
  if (started_) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
  started_ = true;
  return true;
}

void Gamepads::Stop() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
  pads_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  started_ = false;
}

void Gamepads::OnEvent(const SDL_Event& event, std::vector<std::string>* typed) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // `which` is a device index here; every later event names the pad by instance id.
      SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
      if (!controller) break;
      SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
      if (pads_.count(id)) {
        SDL_GameControllerClose(controller);  // opened twice: SDL counts references
        break;
      }
      pads_[id].controller = controller;
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(event.cdevice.which);
      if (it == pads_.end()) break;
      SDL_GameControllerClose(it->second.controller);
      pads_.erase(it);
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN: {
      if (!pads_.count(event.cbutton.which)) break;
      for (const PadButtonKey& key : PadButtonKeys()) {
        if (key.button == event.cbutton.button) typed->push_back(key.typed);
      }
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      auto it = pads_.find(event.caxis.which);
      if (it == pads_.end() || event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX) break;
      bool pushed = false;
      it->second.stick = StickState(it->second.stick, event.caxis.value, &pushed);
      if (pushed) typed->push_back(it->second.stick < 0 ? kLeft : kRight);
      break;
    }
    default: break;
  }
}

}  // namespace platform::sdl
