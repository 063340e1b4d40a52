// The largest free DOS block, joining two words, and the breakpoint trap.
#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "platform/dos/debugger.h"
#include "platform/dos/dos_memory.h"

uint16_t FbLargestFreeBlock() {
  if (!FbReady()) return 0;
  return dosmem::LargestFree();
}

int32_t FbMakeLong(uint16_t high, uint16_t low) {
  return static_cast<int32_t>(static_cast<uint32_t>(high) << 16 | low);
}

uint16_t FbDebugBreak(uint16_t /*a*/, uint16_t b) {
  platform::BreakIfDebugged();
  return b;
}
