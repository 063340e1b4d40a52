// libFuzzer target: arbitrary bytes as a key script. Whatever the text, the parser either
// gives an error naming the file and line and no keys at all, or keys whose retraces never go
// back, on lines in file order, each one a key a machine can type, and each what its own line
// gives when read alone.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/run/key_script.h"

namespace {

void Check(bool ok, const char* what, const std::string& text) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_key_script: %s\n%s\n", what, text.c_str());
  std::abort();
}

// A typed key is one character other than 0 (with its make code), or 0 and the scan code.
bool Typeable(const platform::ScriptedKey& key) {
  if (key.scanCode == 0 || key.scanCode >= 0x80) return false;
  if (key.typed.size() == 1) return key.typed[0] != '\0' && !key.extended;
  return key.typed.size() == 2 && key.typed[0] == '\0' && static_cast<uint8_t>(key.typed[1]) == key.scanCode;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const platform::KeyScript script = platform::ParseKeyScript(text, "keys.txt");
  if (!script.error.empty()) {
    Check(script.keys.empty(), "an error came with keys", script.error);
    Check(script.error.rfind("keys.txt:", 0) == 0, "the error does not name the file", script.error);
    return 0;
  }
  // Lines as the parser splits them.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  int64_t lastRetrace = 0;
  int lastLine = 0;
  for (const platform::ScriptedKey& key : script.keys) {
    Check(key.retrace >= lastRetrace, "a retrace goes back", std::to_string(key.retrace));
    Check(key.line > lastLine && key.line <= static_cast<int>(lines.size()), "keys out of line order",
          std::to_string(key.line));
    Check(Typeable(key), "a key no machine can type", key.typed);
    const platform::KeyScript alone =
        platform::ParseKeyScript(lines[static_cast<size_t>(key.line - 1)], "line");
    Check(alone.error.empty() && alone.keys.size() == 1, "a key's line alone is no key", alone.error);
    const platform::ScriptedKey& again = alone.keys[0];
    Check(again.retrace == key.retrace && again.typed == key.typed && again.scanCode == key.scanCode &&
              again.extended == key.extended,
          "a key's line alone reads as another key", key.typed);
    lastRetrace = key.retrace;
    lastLine = key.line;
  }
  return 0;
}
