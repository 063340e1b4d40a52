// Keys already held down when the window got the focus: a key counts from its press inside the
// window. Held from before (Escape that closed another window, a key pressed while the window
// manager moved the focus), the X server's repeats of it reach the window as presses, which
// SDL, having seen no press, passes on as new ones.
#pragma once
#include <SDL2/SDL_events.h>

#include <bitset>

namespace platform::sdl {

class OutsideKeys {
 public:
  // Asks SDL for the X server's own events, which tell the keys that were down as the focus
  // came and which key each press is. Off X nothing is asked and nothing is dropped.
  static void Watch();
  // Takes every event in the order SDL gives them; true for one the program must not see: the
  // press, repeats, typed text and release of a key that was down when the focus came, and the
  // X server's own events.
  bool Drop(const SDL_Event& event);

 private:
  std::bitset<256> held_;  // X key codes down when the focus came, not released since
  // The X server tells the keys down right after the focus event (and after the pointer's
  // coming in, when they may have been pressed inside): only the first is taken.
  bool focusCame_ = false;
  // The SDL events that follow an X server's key press come of it; this one is of a held key.
  bool pressOfHeld_ = false;
  std::bitset<SDL_NUM_SCANCODES> dropping_;  // pressed outside, until their release
};

}  // namespace platform::sdl
