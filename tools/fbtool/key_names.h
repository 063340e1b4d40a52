// Names of the PC keyboard's keys by their scan codes, as a player knows them ("A", "Left").
#pragma once
#include <cstdint>
#include <string>

namespace fbtool {

// The key with this make code (1..127); a code with no key of its own is its hex code.
std::string KeyName(int16_t scanCode);

}  // namespace fbtool
