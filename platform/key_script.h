// Key scripts for the headless machine: one event a line, "RETRACE KEY", '#' starts a comment.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ScriptedKey {
  int64_t retrace = 0;   // the key enters the queue when the clock reaches this many periods
  std::string typed;     // what PollKey returns: 1 character, or 0 + scan code
  uint8_t scanCode = 0;  // make code; extended keys carry an E0h prefix in the raw stream
  bool extended = false;
  int line = 0;
};

struct KeyScript {
  std::vector<ScriptedKey> keys;  // in file order; retraces never decrease
  std::string error;              // "FILE:LINE: reason" for the first bad line
};

KeyScript ParseKeyScript(const std::string& text, const std::string& fileName);
KeyScript LoadKeyScript(const std::string& path);
// One key name ("a", "Esc", "Left", "F10", ...) to its typed string and scan code.
bool KeyFromName(const std::string& name, ScriptedKey* key);

}  // namespace platform
