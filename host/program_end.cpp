// The end of the program, the overflow stop and the game's checked 16-bit arithmetic.
#include <cstdint>
#include <cstdio>

#include "host/host.h"
#include "platform/command_line/options.h"
#include "platform/dos/dos_files.h"

namespace host {

void EndProgram(int status) {
  CloseFile();
  dosfile::CloseAll();
  throw ProgramEnd{status};
}

void OverflowStop() {
  std::fputs("Overflow\n", stderr);
  std::fflush(stderr);
  EndProgram(platform::kExitOverflow);
}

int16_t To16(int64_t v) {
  if (v < INT16_MIN || v > INT16_MAX) OverflowStop();
  return static_cast<int16_t>(v);
}

int16_t Add16(int32_t a, int32_t b) { return To16(static_cast<int64_t>(a) + b); }
int16_t Sub16(int32_t a, int32_t b) { return To16(static_cast<int64_t>(a) - b); }
int16_t Mul16(int32_t a, int32_t b) { return To16(static_cast<int64_t>(a) * b); }

}  // namespace host
