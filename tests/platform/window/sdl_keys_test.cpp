// SDL key positions to PC scan codes and typed-key strings.
#include "platform/window/sdl_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace platform::window {
namespace {

// ScanBytesFor writes into a two-byte buffer and returns how many bytes it used, so the count must
// stay within 0 to 2. A count of 0 becomes an empty vector, which is how the tables below state
// that a key sends nothing.
std::vector<uint8_t> Bytes(SDL_Scancode scancode, bool down) {
  uint8_t out[2] = {};
  int n = ScanBytesFor(scancode, down, out);
  return std::vector<uint8_t>(out, out + n);
}

// The zero byte is built by count because a plain "\0" literal would convert to an empty string.
// Ext(72) is the two bytes 00h 48h.
std::string Ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// A break code is the make code with bit 7 set: A gives 1Eh going down and 1Eh + 80h = 9Eh coming
// up. For keys with a prefix, E0h leads both sequences unchanged and only the second byte gets the
// bit.
TEST(SdlScanCodes, MakeAndBreakBytes) {
  struct Case {
    SDL_Scancode key;
    std::vector<uint8_t> make, brk;
  } cases[] = {
      {SDL_SCANCODE_A, {0x1E}, {0x9E}},
      {SDL_SCANCODE_ESCAPE, {0x01}, {0x81}},
      {SDL_SCANCODE_Q, {0x10}, {0x90}},
      {SDL_SCANCODE_M, {0x32}, {0xB2}},
      {SDL_SCANCODE_SPACE, {0x39}, {0xB9}},
      {SDL_SCANCODE_RETURN, {0x1C}, {0x9C}},
      {SDL_SCANCODE_LCTRL, {0x1D}, {0x9D}},
      {SDL_SCANCODE_F1, {0x3B}, {0xBB}},
      {SDL_SCANCODE_F10, {0x44}, {0xC4}},
      {SDL_SCANCODE_F12, {0x58}, {0xD8}},
      {SDL_SCANCODE_KP_4, {0x4B}, {0xCB}},  // the keypad arrow: no prefix
      {SDL_SCANCODE_LEFT, {0xE0, 0x4B}, {0xE0, 0xCB}},
      {SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
      {SDL_SCANCODE_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}},
      {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
      {SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
      {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
      {SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}},
      {SDL_SCANCODE_F13, {}, {}},  // no such key on a PC keyboard
      {SDL_SCANCODE_UNKNOWN, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.key));
    EXPECT_EQ(Bytes(c.key, true), c.make);
    EXPECT_EQ(Bytes(c.key, false), c.brk);
  }
}

// A slip in the table (two keys on one code, a code past 7Fh) would make KbKeyDown confuse keys.
TEST(SdlScanCodes, EveryKeyHasItsOwnMakeCode) {
  // The extended flag is part of the map key because keypad 4 and the left arrow share 4Bh and
  // differ only in the prefix.
  std::map<std::pair<uint8_t, bool>, std::vector<SDL_Scancode>> byCode;
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    if (std::optional<PcScanCode> code = PcScanCodeFor(static_cast<SDL_Scancode>(s))) {
      // Bit 7 marks a release, so a make code has to fit in the seven bits below it.
      EXPECT_GE(code->make, 0x01) << s;
      EXPECT_LE(code->make, 0x7F) << s;
      byCode[{code->make, code->extended}].push_back(static_cast<SDL_Scancode>(s));
    }
  }
  // Without a minimum size, a lookup that returned nothing for every key would pass the loops
  // here.
  EXPECT_GE(byCode.size(), 100u);
  // Keys were appended in ascending scancode order, so the one permitted pair can be compared as
  // an ordered list.
  for (const auto& [code, keys] : byCode) {
    if (keys.size() == 1) continue;
    // The ISO key beside Enter is the US backslash key moved.
    EXPECT_EQ(keys, (std::vector<SDL_Scancode>{SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_NONUSHASH}))
        << "code " << int(code.first);
  }
}

TEST(SdlTypedKeys, KeysThatTypeWithoutText) {
  struct Case {
    SDL_Scancode key;
    uint16_t mods;
    // No value means the key-down queues nothing, which is distinct from an empty string.
    std::optional<std::string> typed;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, 0, std::string("\x1b")},
      {SDL_SCANCODE_RETURN, 0, std::string("\r")},
      {SDL_SCANCODE_KP_ENTER, 0, std::string("\r")},
      {SDL_SCANCODE_BACKSPACE, 0, std::string("\b")},
      {SDL_SCANCODE_TAB, KMOD_LSHIFT, std::string("\t")},
      {SDL_SCANCODE_UP, 0, Ext(72)},
      {SDL_SCANCODE_DOWN, 0, Ext(80)},
      {SDL_SCANCODE_LEFT, KMOD_NUM, Ext(75)},  // the separate arrows ignore Num Lock
      {SDL_SCANCODE_RIGHT, 0, Ext(77)},
      {SDL_SCANCODE_HOME, 0, Ext(71)},
      {SDL_SCANCODE_END, 0, Ext(79)},
      {SDL_SCANCODE_PAGEUP, 0, Ext(73)},
      {SDL_SCANCODE_PAGEDOWN, 0, Ext(81)},
      {SDL_SCANCODE_INSERT, 0, Ext(82)},
      {SDL_SCANCODE_DELETE, 0, Ext(83)},
      {SDL_SCANCODE_F1, 0, Ext(59)},
      {SDL_SCANCODE_F10, 0, Ext(68)},
      {SDL_SCANCODE_KP_8, 0, Ext(72)},
      {SDL_SCANCODE_KP_PERIOD, 0, Ext(83)},
      // These arrive as text (or type nothing), so a key-down must not queue them as well.
      {SDL_SCANCODE_KP_8, KMOD_NUM, std::nullopt},
      {SDL_SCANCODE_A, 0, std::nullopt},
      {SDL_SCANCODE_A, KMOD_LSHIFT, std::nullopt},
      {SDL_SCANCODE_SPACE, 0, std::nullopt},
      {SDL_SCANCODE_KP_5, 0, std::nullopt},
      {SDL_SCANCODE_LSHIFT, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.key));
    EXPECT_EQ(TypedForKeyDown(c.key, c.mods), c.typed);
  }
}

// The filter works byte by byte: both UTF-8 bytes of the umlaut, C3h and A4h, are dropped and the
// x after them stays. Space (20h) and tilde (7Eh) are the ends of the kept range.
TEST(SdlTypedKeys, TextKeepsPrintableAscii) {
  EXPECT_EQ(TypedFromText("a"), "a");
  EXPECT_EQ(TypedFromText("U"), "U");
  EXPECT_EQ(TypedFromText(" ~!"), " ~!");
  EXPECT_EQ(TypedFromText("\xc3\xa4x"), "x");  // a-umlaut has no single code here
  // Escape is already typed by its key-down through TypedForKeyDown, so text must not deliver it
  // again.
  EXPECT_EQ(TypedFromText("\x7f\x1b"), "");
}

TEST(SdlTypedKeys, AltEnterTogglesFullscreen) {
  EXPECT_TRUE(IsFullscreenToggle(SDL_SCANCODE_RETURN, KMOD_LALT));
  // The modifiers are a bit mask, so Alt has to be tested by its bits: an equality test would fail
  // whenever Num Lock is on.
  EXPECT_TRUE(IsFullscreenToggle(SDL_SCANCODE_KP_ENTER, KMOD_RALT | KMOD_NUM));
  EXPECT_FALSE(IsFullscreenToggle(SDL_SCANCODE_RETURN, 0));
  EXPECT_FALSE(IsFullscreenToggle(SDL_SCANCODE_RETURN, KMOD_LCTRL));
  EXPECT_FALSE(IsFullscreenToggle(SDL_SCANCODE_A, KMOD_LALT));
}

}  // namespace
}  // namespace platform::window
