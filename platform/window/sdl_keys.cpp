// SDL key positions to PC set-1 scan codes and typed-key strings.
#include "platform/window/sdl_keys.h"

namespace platform::window {
namespace {

// Translates SDL key positions in two ways: into the bytes a PC keyboard sends and into the
// strings a typed key queues. The table below is the one source of codes: PcScanCodeFor searches
// it, and both ScanBytesFor and TypedForKeyDown take their codes from there. Printable characters
// go another way, from text input through TypedFromText. The last two functions pick out key
// presses meant for the window itself. Nothing here keeps state, so the calls may come in any
// order.
struct KeyCode {
  SDL_Scancode scancode;
  // Stays below 80h, because ScanBytesFor marks a key going up by setting bit 7.
  uint8_t make;
  // Tells apart keys that share a make code: 1Ch is Return without the prefix and keypad Enter
  // with it.
  bool extended;
};

// By key position, so the codes are those of the key at that place whatever the layout.
constexpr KeyCode kKeyCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, false},
    {SDL_SCANCODE_1, 0x02, false},
    {SDL_SCANCODE_2, 0x03, false},
    {SDL_SCANCODE_3, 0x04, false},
    {SDL_SCANCODE_4, 0x05, false},
    {SDL_SCANCODE_5, 0x06, false},
    {SDL_SCANCODE_6, 0x07, false},
    {SDL_SCANCODE_7, 0x08, false},
    {SDL_SCANCODE_8, 0x09, false},
    {SDL_SCANCODE_9, 0x0A, false},
    {SDL_SCANCODE_0, 0x0B, false},
    {SDL_SCANCODE_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, 0x0D, false},
    {SDL_SCANCODE_BACKSPACE, 0x0E, false},
    {SDL_SCANCODE_TAB, 0x0F, false},
    {SDL_SCANCODE_Q, 0x10, false},
    {SDL_SCANCODE_W, 0x11, false},
    {SDL_SCANCODE_E, 0x12, false},
    {SDL_SCANCODE_R, 0x13, false},
    {SDL_SCANCODE_T, 0x14, false},
    {SDL_SCANCODE_Y, 0x15, false},
    {SDL_SCANCODE_U, 0x16, false},
    {SDL_SCANCODE_I, 0x17, false},
    {SDL_SCANCODE_O, 0x18, false},
    {SDL_SCANCODE_P, 0x19, false},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false},
    {SDL_SCANCODE_RETURN, 0x1C, false},
    {SDL_SCANCODE_LCTRL, 0x1D, false},
    {SDL_SCANCODE_A, 0x1E, false},
    {SDL_SCANCODE_S, 0x1F, false},
    {SDL_SCANCODE_D, 0x20, false},
    {SDL_SCANCODE_F, 0x21, false},
    {SDL_SCANCODE_G, 0x22, false},
    {SDL_SCANCODE_H, 0x23, false},
    {SDL_SCANCODE_J, 0x24, false},
    {SDL_SCANCODE_K, 0x25, false},
    {SDL_SCANCODE_L, 0x26, false},
    {SDL_SCANCODE_SEMICOLON, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, 0x28, false},
    {SDL_SCANCODE_GRAVE, 0x29, false},
    {SDL_SCANCODE_LSHIFT, 0x2A, false},
    {SDL_SCANCODE_BACKSLASH, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, 0x2B, false},
    {SDL_SCANCODE_Z, 0x2C, false},
    {SDL_SCANCODE_X, 0x2D, false},
    {SDL_SCANCODE_C, 0x2E, false},
    {SDL_SCANCODE_V, 0x2F, false},
    {SDL_SCANCODE_B, 0x30, false},
    {SDL_SCANCODE_N, 0x31, false},
    {SDL_SCANCODE_M, 0x32, false},
    {SDL_SCANCODE_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, 0x35, false},
    {SDL_SCANCODE_RSHIFT, 0x36, false},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_LALT, 0x38, false},
    {SDL_SCANCODE_SPACE, 0x39, false},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, false},
    {SDL_SCANCODE_F1, 0x3B, false},
    {SDL_SCANCODE_F2, 0x3C, false},
    {SDL_SCANCODE_F3, 0x3D, false},
    {SDL_SCANCODE_F4, 0x3E, false},
    {SDL_SCANCODE_F5, 0x3F, false},
    {SDL_SCANCODE_F6, 0x40, false},
    {SDL_SCANCODE_F7, 0x41, false},
    {SDL_SCANCODE_F8, 0x42, false},
    {SDL_SCANCODE_F9, 0x43, false},
    {SDL_SCANCODE_F10, 0x44, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, false},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, false},
    {SDL_SCANCODE_KP_7, 0x47, false},
    {SDL_SCANCODE_KP_8, 0x48, false},
    {SDL_SCANCODE_KP_9, 0x49, false},
    {SDL_SCANCODE_KP_MINUS, 0x4A, false},
    {SDL_SCANCODE_KP_4, 0x4B, false},
    {SDL_SCANCODE_KP_5, 0x4C, false},
    {SDL_SCANCODE_KP_6, 0x4D, false},
    {SDL_SCANCODE_KP_PLUS, 0x4E, false},
    {SDL_SCANCODE_KP_1, 0x4F, false},
    {SDL_SCANCODE_KP_2, 0x50, false},
    {SDL_SCANCODE_KP_3, 0x51, false},
    {SDL_SCANCODE_KP_0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, 0x53, false},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false},
    {SDL_SCANCODE_F11, 0x57, false},
    {SDL_SCANCODE_F12, 0x58, false},
    // The keys added beside the original 83 reuse the codes of the keys they copy, after E0h.
    {SDL_SCANCODE_KP_ENTER, 0x1C, true},
    {SDL_SCANCODE_RCTRL, 0x1D, true},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, true},
    {SDL_SCANCODE_PRINTSCREEN, 0x37, true},
    {SDL_SCANCODE_RALT, 0x38, true},
    {SDL_SCANCODE_HOME, 0x47, true},
    {SDL_SCANCODE_UP, 0x48, true},
    {SDL_SCANCODE_PAGEUP, 0x49, true},
    {SDL_SCANCODE_LEFT, 0x4B, true},
    {SDL_SCANCODE_RIGHT, 0x4D, true},
    {SDL_SCANCODE_END, 0x4F, true},
    {SDL_SCANCODE_DOWN, 0x50, true},
    {SDL_SCANCODE_PAGEDOWN, 0x51, true},
    {SDL_SCANCODE_INSERT, 0x52, true},
    {SDL_SCANCODE_DELETE, 0x53, true},
    {SDL_SCANCODE_LGUI, 0x5B, true},
    {SDL_SCANCODE_RGUI, 0x5C, true},
    {SDL_SCANCODE_APPLICATION, 0x5D, true},
};

// The zero byte is built by count because a string made from the literal "\0" would be empty. Up
// gives the two bytes 00h 48h, so users must go by the string's length and not by a terminator.
std::string Extended(uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }

}  // namespace

// A linear search that yields nothing for a position not in the table, such as Pause. Each
// position has one row, but a code may have several: BACKSLASH and NONUSHASH both give 2Bh, so the
// table can't be read backwards to a single key.
std::optional<PcScanCode> PcScanCodeFor(SDL_Scancode scancode) {
  for (const KeyCode& k : kKeyCodes) {
    if (k.scancode == scancode) return PcScanCode{k.make, k.extended};
  }
  return std::nullopt;
}

// Right Ctrl gives E0h 1Dh going down and E0h 9Dh going up; A gives 1Eh and 9Eh. When the result
// is 0, `out` is left untouched.
int ScanBytesFor(SDL_Scancode scancode, bool down, uint8_t out[2]) {
  std::optional<PcScanCode> code = PcScanCodeFor(scancode);
  if (!code) return 0;
  int n = 0;
  // The prefix comes before the code on release as well as on press, so two bytes are the most
  // that `out` has to hold.
  if (code->extended) out[n++] = 0xE0;
  out[n++] = static_cast<uint8_t>(code->make | (down ? 0x00 : 0x80));
  return n;
}

// Goes by position and looks at no modifier but Num Lock, so F1 gives 00h 3Bh with or without
// Shift.
std::optional<std::string> TypedForKeyDown(SDL_Scancode scancode, uint16_t mods) {
  switch (scancode) {
    case SDL_SCANCODE_ESCAPE: return std::string(1, 27);
    // Both Enter keys type the same carriage return, though their scan bytes differ by the prefix.
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return std::string(1, 13);
    case SDL_SCANCODE_BACKSPACE: return std::string(1, 8);
    case SDL_SCANCODE_TAB: return std::string(1, 9);
    case SDL_SCANCODE_F1:
    case SDL_SCANCODE_F2:
    case SDL_SCANCODE_F3:
    case SDL_SCANCODE_F4:
    case SDL_SCANCODE_F5:
    case SDL_SCANCODE_F6:
    case SDL_SCANCODE_F7:
    case SDL_SCANCODE_F8:
    case SDL_SCANCODE_F9:
    case SDL_SCANCODE_F10:
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_INSERT:
    // The lookup is dereferenced unchecked, which holds because each key listed above has a row in
    // the table; a key added here needs its row first. The extended flag is dropped.
    case SDL_SCANCODE_DELETE: return Extended(PcScanCodeFor(scancode)->make);
    case SDL_SCANCODE_KP_7:
    case SDL_SCANCODE_KP_8:
    case SDL_SCANCODE_KP_9:
    case SDL_SCANCODE_KP_4:
    case SDL_SCANCODE_KP_6:
    case SDL_SCANCODE_KP_1:
    case SDL_SCANCODE_KP_2:
    case SDL_SCANCODE_KP_3:
    case SDL_SCANCODE_KP_0:
    case SDL_SCANCODE_KP_PERIOD:
      // With Num Lock on these type digits, which come as text.
      if (mods & KMOD_NUM) return std::nullopt;
      // The keypad shares make codes with the cursor keys, so keypad 7 gives 00h 47h just as Home
      // does. Keypad 5 is not in the list and types nothing here.
      return Extended(PcScanCodeFor(scancode)->make);
    default: return std::nullopt;
  }
}

// Works byte by byte without decoding: every byte of a multi-byte UTF-8 character is 80h or more,
// so such a character vanishes whole and "aé1" gives "a1". `utf8` must be a terminated string; an
// empty one gives an empty result.
std::string TypedFromText(const char* utf8) {
  std::string typed;
  for (const char* p = utf8; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    // 127 is the Delete control character, so the range stops at 126.
    if (c >= 32 && c < 127) typed += static_cast<char>(c);
  }
  return typed;
}

// Either Alt key counts. TypedForKeyDown ignores Alt and returns a carriage return for the same
// press, so a caller has to ask here first to keep it from the program.
bool IsFullscreenToggle(SDL_Scancode scancode, uint16_t mods) {
  return (mods & KMOD_ALT) && (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER);
}

// TypedForKeyDown gives nothing for F12, but ScanBytesFor still yields its code 58h, so the caller
// must test for this key before passing on raw bytes.
bool IsScreenshotKey(SDL_Scancode scancode) { return scancode == SDL_SCANCODE_F12; }

}  // namespace platform::window
