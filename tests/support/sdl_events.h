// Keys as a window gets them, pushed into SDL's event queue for tests of the window machine.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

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

// The pixels of a window surface as 8-bit RGB, the layout of Machine::RenderRgb: with square
// pixels at 1 x, one pixel of the window is one pixel of the display.
inline std::vector<uint8_t> WindowRgb(SDL_Surface* surface) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      uint8_t r = 0, g = 0, b = 0;
      SDL_GetRGB(row[x], surface->format, &r, &g, &b);
      rgb.insert(rgb.end(), {r, g, b});
    }
  }
  return rgb;
}

}  // namespace testsupport
