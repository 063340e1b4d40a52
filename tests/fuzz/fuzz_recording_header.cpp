// libFuzzer target: arbitrary bytes after a recording's header lines. Whatever the text, the
// parser either refuses it in one line naming the file and gives nothing (no keys, no version,
// no record), or gives version 1 with a record in range; a version line it read was the first
// line, and it never plays a version it does not know.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/run/key_script.h"

namespace {

void Check(bool ok, const char* what, const std::string& text) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_recording_header: %s\n%s\n", what, text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  // The bytes alone, and after each header line, so that the fuzzer works on what follows too.
  for (const std::string& text :
       {body, "# giftrelay-recording " + body, "# giftrelay-recording 1\n# record " + body,
        "# giftrelay-recording 1\n# start-time 12:00:00.00\n" + body}) {
    const platform::KeyScript script = platform::ParseKeyScript(text, "run.keys");
    if (!script.error.empty()) {
      Check(script.keys.empty() && !script.record && !script.startTime && !script.versionGiven,
            "an error came with what it refused", text);
      Check(script.error.rfind("run.keys:", 0) == 0, "the error does not name the file", script.error);
      Check(script.error.find('\n') == std::string::npos, "the error is more than one line", script.error);
      continue;
    }
    Check(script.version == 1, "a version other than 1 was read", text);
    // A version it read is its first line's, which says so alone too.
    if (script.versionGiven)
      Check(platform::ParseKeyScript(text.substr(0, text.find('\n')), "first").versionGiven,
            "a version line that was not the first line", text);
    if (script.record)
      Check(*script.record >= -32768 && *script.record <= 32767, "a record out of range", text);
  }
  return 0;
}
