// The keys the game tests for, as PollKey returns them.
#pragma once
#include <string>

inline const std::string kEscapeKey = "\x1b";
inline const std::string kLeftKey = std::string("\0K", 2);   // extended key, scan code 75
inline const std::string kRightKey = std::string("\0M", 2);  // extended key, scan code 77
