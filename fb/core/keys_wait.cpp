// Typed keys and waiting: the one way a program on the library, the game included, reads keys
// and waits; the host's services below are its only road to the machine.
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
