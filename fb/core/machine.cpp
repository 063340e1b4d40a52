// Starting the machine a program runs on, with a fresh emulated memory.
#include "fb/machine.h"

#include <cstdio>

#include "platform/dos_files.h"
#include "platform/dos_memory.h"
#include "platform/machines.h"
#include "platform/platform.h"
#include "platform/xms.h"

bool FbStartMachine(const platform::HostOptions& options, std::string* error) {
  dosmem::Reset(options.dosMemoryKB);
  xms::Reset(options.xmsKB);
  auto machine = platform::CreateMachine(options, error);
  if (!machine) return false;
  platform::SetCurrent(std::move(machine));
  return true;
}

void FbStopMachine() {
  dosfile::CloseAll();
  platform::ClearCurrent();
}

int FbRun(const char* program, const std::function<int()>& body) {
  try {
    return body();
  } catch (const platform::RunLimitReached& end) {
    std::fprintf(stderr, "%s: %s\n", program, end.reason.c_str());
    return end.status;
  }
}
