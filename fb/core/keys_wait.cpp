// Typed keys and waiting for programs on the library, so that they need no other layer.
#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "host/keys_clock.h"

std::string FbReadKey() {
  if (!FbReady()) return "";
  return host::PollKey();
}

void FbSleep(int32_t seconds) {
  if (!FbReady()) return;
  host::SleepOrKey(seconds);
}
