// Keys as a window gets them, pushed into SDL's event queue for tests of the window machine.
#pragma once
#include <SDL2/SDL.h>

#include <cstring>

namespace testsupport {

// One key: pressed, typed (a letter comes as text too, when `text` is given), released.
inline void TypeKey(SDL_Scancode scancode, const char* text) {
  SDL_Event down{};
  down.type = SDL_KEYDOWN;
  down.key.state = SDL_PRESSED;
  down.key.keysym.scancode = scancode;
  SDL_PushEvent(&down);
  if (text) {
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::strncpy(typed.text.text, text, sizeof typed.text.text - 1);
    SDL_PushEvent(&typed);
  }
  SDL_Event up = down;
  up.type = SDL_KEYUP;
  up.key.state = SDL_RELEASED;
  SDL_PushEvent(&up);
}

}  // namespace testsupport
