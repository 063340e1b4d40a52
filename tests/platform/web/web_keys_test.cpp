// Browser key names to the scan codes the window machine gives for the same key positions.
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/sdl_keys.h"

namespace platform::web {
namespace {

// The make code bytes a browser key name ends up as; empty when the name is no PC key.
std::vector<uint8_t> MakeBytes(const std::string& code) {
  std::optional<SDL_Scancode> scancode = ScancodeForCode(code);
  if (!scancode) return {};
  uint8_t out[2] = {};
  int n = window::ScanBytesFor(*scancode, true, out);
  return std::vector<uint8_t>(out, out + n);
}

TEST(WebKeys, NamesGiveThePcScanCodes) {
  struct Case {
    const char* code;
    std::vector<uint8_t> make;
  } cases[] = {
      // The ends of each run that is worked out by rule rather than listed.
      {"KeyA", {0x1E}},
      {"KeyZ", {0x2C}},
      {"KeyQ", {0x10}},
      {"KeyP", {0x19}},
      {"Digit1", {0x02}},
      {"Digit9", {0x0A}},
      {"Digit0", {0x0B}},
      {"Numpad1", {0x4F}},
      {"Numpad9", {0x49}},
      {"Numpad0", {0x52}},
      {"F1", {0x3B}},
      {"F10", {0x44}},
      {"F11", {0x57}},
      {"F12", {0x58}},
      // Named keys, the game's own among them, and the extended keys after E0h.
      {"Escape", {0x01}},
      {"Enter", {0x1C}},
      {"Space", {0x39}},
      {"Backquote", {0x29}},
      {"IntlBackslash", {0x56}},
      {"ShiftRight", {0x36}},
      {"ArrowLeft", {0xE0, 0x4B}},
      {"ArrowRight", {0xE0, 0x4D}},
      {"ArrowUp", {0xE0, 0x48}},
      {"ArrowDown", {0xE0, 0x50}},
      {"NumpadEnter", {0xE0, 0x1C}},
      {"AltRight", {0xE0, 0x38}},
      {"Delete", {0xE0, 0x53}},
      {"MetaLeft", {0xE0, 0x5B}},
      // Names of no PC key, and near misses of the rules.
      {"F13", {}},
      {"F0", {}},
      {"Digit10", {}},
      {"Numpad", {}},
      {"NumpadEqual", {}},
      {"Key", {}},
      {"Keya", {}},
      {"KeyAA", {}},
      {"", {}},
      {"MediaPlayPause", {}},
      {"Fn", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeBytes(c.code), c.make) << c.code;
}

TEST(WebKeys, ArrowsTypeTheirExtendedCodesAsInTheWindow) {
  // The typed keys come from the window machine's rules once the position is known.
  EXPECT_EQ(window::TypedForKeyDown(*ScancodeForCode("ArrowLeft"), 0), std::string("\0K", 2));
  EXPECT_EQ(window::TypedForKeyDown(*ScancodeForCode("Escape"), 0), std::string("\x1b"));
  // A keypad digit is an arrow while Num Lock is off and a typed digit (as text) while on.
  EXPECT_EQ(window::TypedForKeyDown(*ScancodeForCode("Numpad4"), 0), std::string("\0K", 2));
  EXPECT_EQ(window::TypedForKeyDown(*ScancodeForCode("Numpad4"), KMOD_NUM), std::nullopt);
}

}  // namespace
}  // namespace platform::web
