// Scan codes of set 1, the PC keyboard's. An extended key (an arrow, Home) arrives after the
// E0h prefix with the code of the keypad key in its place, and is named as the key itself.
#include "tools/fbtool/key_names.h"

#include <cstdio>

namespace fbtool {
namespace {

// Index: the make code. Empty: no key of its own.
constexpr const char* kNames[0x59] = {
    "",     "Esc",   "1",     "2",    "3",     "4",     "5",     "6",     // 00
    "7",    "8",     "9",     "0",    "-",     "=",     "Bksp",  "Tab",   // 08
    "Q",    "W",     "E",     "R",    "T",     "Y",     "U",     "I",     // 10
    "O",    "P",     "[",     "]",    "Enter", "Ctrl",  "A",     "S",     // 18
    "D",    "F",     "G",     "H",    "J",     "K",     "L",     ";",     // 20
    "'",    "`",     "Shift", "\\",   "Z",     "X",     "C",     "V",     // 28
    "B",    "N",     "M",     ",",    ".",     "/",     "Shift", "*",     // 30
    "Alt",  "Space", "Caps",  "F1",   "F2",    "F3",    "F4",    "F5",    // 38
    "F6",   "F7",    "F8",    "F9",   "F10",   "NumLk", "ScrLk", "Home",  // 40
    "Up",   "PgUp",  "-",     "Left", "5",     "Right", "+",     "End",   // 48
    "Down", "PgDn",  "Ins",   "Del",  "",      "",      "\\",    "F11",   // 50
    "F12",                                                                // 58
};

}  // namespace

std::string KeyName(int16_t scanCode) {
  if (scanCode > 0 && scanCode < static_cast<int16_t>(sizeof kNames / sizeof kNames[0]) &&
      kNames[scanCode][0]) {
    return kNames[scanCode];
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X", scanCode & 0xFF);
  return hex;
}

}  // namespace fbtool
