// KeyboardEvent.code names to key positions. Letters, digits, function keys and the keypad's
// digits come in runs, so only the names that follow no rule are listed.
#include "platform/web/web_keys.h"

#include <utility>

namespace platform::web {
namespace {

// Searched from top to bottom by ScancodeForCode, comparing whole names with case, so Enter and
// NumpadEnter stay separate keys.
constexpr std::pair<std::string_view, SDL_Scancode> kNamed[] = {
    {"Escape", SDL_SCANCODE_ESCAPE},
    {"Minus", SDL_SCANCODE_MINUS},
    {"Equal", SDL_SCANCODE_EQUALS},
    {"Backspace", SDL_SCANCODE_BACKSPACE},
    {"Tab", SDL_SCANCODE_TAB},
    {"BracketLeft", SDL_SCANCODE_LEFTBRACKET},
    {"BracketRight", SDL_SCANCODE_RIGHTBRACKET},
    {"Enter", SDL_SCANCODE_RETURN},
    {"ControlLeft", SDL_SCANCODE_LCTRL},
    {"Semicolon", SDL_SCANCODE_SEMICOLON},
    {"Quote", SDL_SCANCODE_APOSTROPHE},
    {"Backquote", SDL_SCANCODE_GRAVE},
    {"ShiftLeft", SDL_SCANCODE_LSHIFT},
    {"Backslash", SDL_SCANCODE_BACKSLASH},
    {"Comma", SDL_SCANCODE_COMMA},
    {"Period", SDL_SCANCODE_PERIOD},
    {"Slash", SDL_SCANCODE_SLASH},
    {"ShiftRight", SDL_SCANCODE_RSHIFT},
    {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY},
    {"AltLeft", SDL_SCANCODE_LALT},
    {"Space", SDL_SCANCODE_SPACE},
    {"CapsLock", SDL_SCANCODE_CAPSLOCK},
    {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR},
    {"ScrollLock", SDL_SCANCODE_SCROLLLOCK},
    {"NumpadSubtract", SDL_SCANCODE_KP_MINUS},
    {"NumpadAdd", SDL_SCANCODE_KP_PLUS},
    {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD},
    {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH},
    {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
    {"ControlRight", SDL_SCANCODE_RCTRL},
    {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE},
    {"PrintScreen", SDL_SCANCODE_PRINTSCREEN},
    {"AltRight", SDL_SCANCODE_RALT},
    {"Home", SDL_SCANCODE_HOME},
    {"ArrowUp", SDL_SCANCODE_UP},
    {"PageUp", SDL_SCANCODE_PAGEUP},
    {"ArrowLeft", SDL_SCANCODE_LEFT},
    {"ArrowRight", SDL_SCANCODE_RIGHT},
    {"End", SDL_SCANCODE_END},
    {"ArrowDown", SDL_SCANCODE_DOWN},
    {"PageDown", SDL_SCANCODE_PAGEDOWN},
    {"Insert", SDL_SCANCODE_INSERT},
    {"Delete", SDL_SCANCODE_DELETE},
    {"MetaLeft", SDL_SCANCODE_LGUI},
    {"MetaRight", SDL_SCANCODE_RGUI},
    {"ContextMenu", SDL_SCANCODE_APPLICATION},
};

// The number after `prefix` when the rest of `code` is all digits.
std::optional<int> NumberAfter(std::string_view code, std::string_view prefix) {
  // The size test also refuses the bare prefix, so at least one digit is left to read and "F"
  // alone never counts as 0.
  if (code.size() <= prefix.size() || code.substr(0, prefix.size()) != prefix) return std::nullopt;
  int n = 0;
  for (char c : code.substr(prefix.size())) {
    // One character that is no digit refuses the whole name: "NumpadEqual" gives none rather than
    // a number.
    if (c < '0' || c > '9') return std::nullopt;
    // Builds the number from the left: for "F12" n is 1, then 1 * 10 + 2 = 12.
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

std::optional<SDL_Scancode> ScancodeForCode(std::string_view code) {
  for (const auto& [name, scancode] : kNamed) {
    if (name == code) return scancode;
  }
  // The length is tested first, so code[3] exists when it is read. SDL numbers its letters in a
  // row, so "KeyC" becomes SDL_SCANCODE_A + 2, which is SDL_SCANCODE_C.
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (code[3] - 'A'));
  }
  // Digits 1..9 then 0, in the row as on the keys.
  if (std::optional<int> n = NumberAfter(code, "Digit"); n && *n <= 9 && code.size() == 6) {
    // SDL places 0 after 9, so 0 needs its own case; "Digit3" becomes SDL_SCANCODE_1 + 2.
    return static_cast<SDL_Scancode>(*n == 0 ? SDL_SCANCODE_0 : SDL_SCANCODE_1 + (*n - 1));
  }
  // The length of 7 allows just one digit after the prefix: "Numpad07" also reads as 7 but is
  // refused here.
  if (std::optional<int> n = NumberAfter(code, "Numpad"); n && *n <= 9 && code.size() == 7) {
    return static_cast<SDL_Scancode>(*n == 0 ? SDL_SCANCODE_KP_0 : SDL_SCANCODE_KP_1 + (*n - 1));
  }
  // The run stops at 12 because SDL's F13 does not follow F12 directly; adding 12 to F1 would name
  // another key.
  if (std::optional<int> n = NumberAfter(code, "F"); n && *n >= 1 && *n <= 12) {
    return static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (*n - 1));
  }
  // WebBackend's Key takes none as a key that is not the game's and leaves it to the browser.
  return std::nullopt;
}

}  // namespace platform::web
