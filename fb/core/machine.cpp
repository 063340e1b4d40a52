// Starting the machine a program runs on, with a fresh emulated memory.
#include "fb/machine.h"

#include "platform/dos_files.h"
#include "platform/dos_memory.h"
#include "platform/machines.h"

bool FbStartMachine(const platform::HostOptions& options, std::string* error) {
  dosmem::Reset(options.dosMemoryKB);
  auto machine = platform::CreateMachine(options, error);
  if (!machine) return false;
  platform::SetCurrent(std::move(machine));
  return true;
}

void FbStopMachine() {
  dosfile::CloseAll();
  platform::ClearCurrent();
}
