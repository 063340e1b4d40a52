// The demo names the keys held by their names on the keyboard, not by scan codes.
#include "tools/fbtool/key_names.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyNames, KeysAreNamedAsOnTheKeyboardAndCodesWithoutAKeyByTheirHex) {
  const struct {
    int16_t code;
    const char* name;
  } cases[] = {
      {0x01, "Esc"},  {0x1E, "A"},     {0x4B, "Left"},  {0x4D, "Right"}, {0x48, "Up"},
      {0x50, "Down"}, {0x39, "Space"}, {0x1C, "Enter"}, {0x02, "1"},     {0x0B, "0"},
      {0x2C, "Z"},    {0x44, "F10"},   {0x57, "F11"},   {0x58, "F12"},   {0x1D, "Ctrl"},
      {0x38, "Alt"},  {0x54, "54"},    {0x59, "59"},    {0x7F, "7F"},    {0x00, "00"},
  };
  for (const auto& c : cases) EXPECT_EQ(fbtool::KeyName(c.code), c.name) << "scan code " << c.code;
}

}  // namespace
