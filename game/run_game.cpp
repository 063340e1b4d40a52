// Running the game once: folder, machine, trace, and every way the run can end as an exit status.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "fb/fb.h"
#include "game/game.h"
#include "game/globals.h"
#include "game/play.h"
#include "game/record.h"
#include "game/states.h"
#include "game/trace.h"
#include "host/host.h"
#include "platform/platform.h"
#include "platform/png_writer.h"

namespace {

// Back to the folder the run started in, so that a run in-process leaves its caller where it was.
class FolderChange {
 public:
  bool Enter(const std::string& dir) {
    std::error_code ec;
    before_ = std::filesystem::current_path(ec);
    if (ec) before_.clear();
    std::filesystem::current_path(dir, ec);
    if (ec) {
      std::fprintf(stderr, "giftrelay: -C %s: %s\n", dir.c_str(), ec.message().c_str());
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

void FreshProgram() {
  ResetFbState();
  host::ResetHost();
  ResetGlobals();
  ResetPlayState();
  ResetRecordWarning();
}

}  // namespace

int RunGame(const platform::HostOptions& options) {
  FolderChange folder;
  if (!options.directory.empty() && !folder.Enter(options.directory)) return platform::kExitStartFailure;
  FreshProgram();
  std::string error;
  if (!FbStartMachine(options, &error)) {
    std::fprintf(stderr, "giftrelay: %s\n", error.c_str());
    return platform::kExitStartFailure;
  }
  ResetGlobals();  // the machine's start gave a fresh memory; the palette bytes start at 0 in it
  if (!options.traceFile.empty() && !OpenTrace(options.traceFile, &error)) {
    std::fprintf(stderr, "giftrelay: %s\n", error.c_str());
    FbStopMachine();
    return platform::kExitStartFailure;
  }
  const int failedPngs = platform::PngWriteFailures();
  int status = platform::kExitOk;
  try {
    RunStates();
  } catch (const host::ProgramEnd& end) {
    status = end.status;
  } catch (const platform::RunLimitReached& limit) {
    std::fprintf(stderr, "giftrelay: %s\n", limit.reason.c_str());
    status = limit.status;
  }
  std::fflush(stderr);
  const bool traceWhole = CloseTrace();
  host::CloseFile();
  FbStopMachine();
  // The machine has said which screenshot it could not write, and why.
  const bool screenshotsWhole = platform::PngWriteFailures() == failedPngs;
  if (status == platform::kExitOk && !(traceWhole && screenshotsWhole)) status = kExitNotWritten;
  return status;
}
