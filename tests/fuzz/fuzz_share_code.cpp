// libFuzzer target: arbitrary text as a replay link's code. The decoder either refuses it in
// one line and leaves its output alone, or gives a recording that reads as version 1 without
// error, and whose code decodes to the same recording again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/share_code.h"
#include "platform/run/key_script.h"

namespace {

void Check(bool ok, const char* what, const std::string& text) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_share_code: %s\n%s\n", what, text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string code(reinterpret_cast<const char*>(data), size);
  std::string recording = "untouched", error;
  if (!DecodeShareCode(code, &recording, &error)) {
    Check(recording == "untouched", "a refused code changed the output", code);
    Check(!error.empty() && error.find('\n') == std::string::npos, "not one line of error", error);
    return 0;
  }
  const platform::KeyScript script = platform::ParseKeyScript(recording, "decoded");
  Check(script.error.empty(), "a decoded recording does not read", script.error);
  Check(script.versionGiven && script.version == 1 && script.startTime,
        "a decoded recording lacks its header", recording);
  std::string again, recoded, again2;
  Check(EncodeShareCode(recording, &recoded, &error), "a decoded recording cannot be encoded", error);
  Check(DecodeShareCode(recoded, &again, &error), "a code made here does not decode", error);
  Check(again == recording, "a recording changed on its way through a code", recording);
  return 0;
}
