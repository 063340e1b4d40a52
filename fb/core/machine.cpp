// Starting the machine a program runs on, from a fresh program's state.
#include "fb/machine.h"

#include "fb/fb_state.h"
#include "host/reset_host.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"
#include "platform/dos/xms.h"
#include "platform/machine/platform.h"
#include "platform/select/machines.h"

// Starting puts emulated memory, the library's record and the host layer back to their initial
// state, then makes a new machine current; stopping undoes only the files and the machine.
void FbResetProgram(const platform::HostOptions& options) {
  dosmem::Reset(options.dosMemoryKB);
  xms::Reset(options.xmsKB);
  ResetFbState();
  host::ResetHost();
}

bool FbStartMachine(const platform::HostOptions& options, std::string* error) {
  // This reset stands even when creating the machine fails.
  FbResetProgram(options);
  auto machine = platform::CreateMachine(options, error);
  if (!machine) return false;
  platform::SetCurrent(std::move(machine));
  return true;
}

void FbStopMachine() {
  dosfile::CloseAll();
  platform::ClearCurrent();
}
