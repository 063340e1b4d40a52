// Whether a debugger is attached, from the tracer line of /proc/self/status.
#include "platform/dos/debugger.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

namespace platform {

bool DebuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = "TracerPid:";
  while (std::getline(status, line)) {
    if (line.compare(0, key.size(), key) == 0)
      return std::strtol(line.c_str() + key.size(), nullptr, 10) != 0;
  }
  return false;
}

void BreakIfDebugged() {
  if (DebuggerAttached()) std::raise(SIGTRAP);
}

}  // namespace platform
