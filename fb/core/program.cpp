// One envelope for every program's run, so that each ends and reports alike.
#include "fb/program.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "fb/machine.h"
#include "host/program_end.h"
#include "platform/command_line/program_name.h"
#include "platform/command_line/quoted_field.h"
#include "platform/machine/platform.h"

namespace {

// Back to the folder the run started in, so that a run in-process leaves its caller where it was.
class FolderChange {
 public:
  bool Enter(const char* program, const std::string& dir) {
    std::error_code ec;
    before_ = std::filesystem::current_path(ec);
    if (ec) before_.clear();
    std::filesystem::current_path(dir, ec);
    if (ec) {
      std::fprintf(stderr, "%s: -C %s: %s\n", program, platform::QuotedName(dir).c_str(),
                   ec.message().c_str());
      return false;
    }
    return true;
  }
  ~FolderChange() {
    if (before_.empty()) return;
    std::error_code ec;
    std::filesystem::current_path(before_, ec);
  }

 private:
  std::filesystem::path before_;
};

}  // namespace

int FbRunProgram(const char* name, const platform::HostOptions& options, const std::function<int()>& body,
                 FbMachineStart start) {
  platform::SetProgramName(name);
  FolderChange folder;
  if (!options.directory.empty() && !folder.Enter(name, options.directory))
    return platform::kExitStartFailure;
  const bool ownMachine = start == FbMachineStart::kStart;
  std::string error;
  if (ownMachine && !FbStartMachine(options, &error)) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return platform::kExitStartFailure;
  }
  int status = platform::kExitOk;
  try {
    status = body();
  } catch (const host::ProgramEnd& end) {
    status = end.status;
  } catch (const platform::RunLimitReached& limit) {
    std::fprintf(stderr, "%s: %s\n", name, limit.reason.c_str());
    status = limit.status;
  }
  // A display that went away ended the run as a quit request would: the program saved what it
  // keeps, and the run is a failure all the same, said in one line. One that went as the run
  // ended (a logout's signal and its X server's end together) counts too.
  if (platform::HasCurrent()) platform::Current().CheckDisplay();
  if (!platform::DisplayLoss().empty()) {
    std::fprintf(stderr, "%s: %s\n", name, platform::DisplayLoss().c_str());
    status = platform::kExitStartFailure;
  }
  // A run that ended as it should still owes the screenshots it never reached: it says so.
  if (ownMachine && status == platform::kExitOk && platform::HasCurrent())
    platform::Current().ReportUnreachedScreenshots();
  std::fflush(stderr);
  if (ownMachine) FbStopMachine();
  return status;
}
