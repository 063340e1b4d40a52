// Game controllers as a second keyboard: their buttons, d-pad and left stick become typed keys,
// the same strings the keyboard queues, so a program cannot tell a pad from keys. A pad sends
// nothing to the keyboard vector: a program reading raw scan codes sees only the keyboard.
#pragma once
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>

#include <map>
#include <string>
#include <vector>

namespace platform::sdl {

struct PadButtonKey {
  SDL_GameControllerButton button;
  std::string typed;  // 1 character, or 0 + scan code for an extended key
};

// Every button that types something, and what it types.
const std::vector<PadButtonKey>& PadButtonKeys();

// The left stick across: inside kStickRelease of the middle it rests; it is pushed once it
// goes past kStickPush, and then gives one arrow until it has come back to rest. The gap
// between the two keeps a stick held near the edge from typing a stream of arrows.
constexpr int kStickPush = 16000;
constexpr int kStickRelease = 8000;

class Gamepads {
 public:
  // Starts SDL's game controller subsystem; the controllers already plugged in then arrive as
  // SDL_CONTROLLERDEVICEADDED events like ones plugged in later. False when it cannot start
  // (the program then simply has no pads).
  bool Start();
  ~Gamepads() { Stop(); }
  // Closes every pad and the subsystem; SDL itself is left to whoever started it.
  void Stop();

  // True while a controller is open: SDL then reads it only when its queue is pumped.
  bool AnyOpen() const { return !pads_.empty(); }
  // Takes the controller events (plugging, buttons, the stick); appends what they type.
  void OnEvent(const SDL_Event& event, std::vector<std::string>* typed);

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    int stick = 0;  // -1 pushed left, +1 pushed right, 0 at rest
  };
  std::map<SDL_JoystickID, Pad> pads_;
  bool started_ = false;
};

// One stick reading: the stick's new state (-1, 0, +1) from its old one and the axis value, and
// whether that move types an arrow.
int StickState(int previous, int value, bool* pushed);

}  // namespace platform::sdl
