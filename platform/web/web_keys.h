// Browser key positions (KeyboardEvent.code) to the key positions the window machine's tables
// are written in, so that both machines give the same scan codes and typed keys.
#pragma once
#include <SDL2/SDL_scancode.h>

#include <optional>
#include <string_view>

namespace platform::web {

// None for a code a PC keyboard has no key for.
std::optional<SDL_Scancode> ScancodeForCode(std::string_view code);

}  // namespace platform::web
