// SDL keyboard events to what a PC keyboard gives: typed-key strings and set-1 scan codes.
#pragma once
#include <SDL2/SDL_keyboard.h>

#include <cstdint>
#include <optional>
#include <string>

namespace platform::window {

struct PcScanCode {
  uint8_t make = 0;       // 01h..7Fh
  bool extended = false;  // sent after an E0h prefix
};

// The set-1 make code of the key at `scancode`; none for keys a PC keyboard lacks.
std::optional<PcScanCode> PcScanCodeFor(SDL_Scancode scancode);

// The raw bytes a key going down (make) or up (break) sends: [E0h,] code (+80h when up).
// Returns how many of `out` were filled (0 for keys without a code).
int ScanBytesFor(SDL_Scancode scancode, bool down, uint8_t out[2]);

// What a key going down queues when it produces no text of its own: Escape, Enter,
// Backspace, Tab, and the extended keys as "\0" + scan code. Printable characters arrive as
// text instead (TypedFromText), so they give none here. `mods` are SDL_Keymod bits; the
// keypad acts as cursor keys while Num Lock is off.
std::optional<std::string> TypedForKeyDown(SDL_Scancode scancode, uint16_t mods);

// The characters of a text-input event that a PC keyboard can type (printable ASCII), one
// queued key each; anything else is dropped.
std::string TypedFromText(const char* utf8);

// Alt+Enter switches fullscreen and is not a key for the program.
bool IsFullscreenToggle(SDL_Scancode scancode, uint16_t mods);
// F12, with or without modifiers, saves what the window shows and is not a key for the program.
bool IsScreenshotKey(SDL_Scancode scancode);

}  // namespace platform::window
