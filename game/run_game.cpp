// Running the game once: folder, machine, trace, and every way the run can end as an exit status.
#include <cstdio>
#include <string>

#include "fb/fb.h"
#include "fb/program.h"
#include "game/game.h"
#include "game/globals.h"
#include "game/play.h"
#include "game/record.h"
#include "game/states.h"
#include "game/trace.h"
#include "host/host.h"
#include "platform/platform.h"

namespace {

void FreshProgram() {
  ResetFbState();
  host::ResetHost();
  ResetGlobals();
  ResetPlayState();
  ResetRecordWarning();
}

}  // namespace

int RunGame(const platform::HostOptions& options) {
  FreshProgram();
  return FbRunProgram("giftrelay", options, [&options] {
    ResetGlobals();  // the machine's start gave a fresh memory; the palette bytes start at 0 in it
    std::string error;
    if (!options.traceFile.empty() && !OpenTrace(options.traceFile, &error)) {
      std::fprintf(stderr, "giftrelay: %s\n", error.c_str());
      return platform::kExitStartFailure;
    }
    // However the run ends, the trace and the program's open file are closed before the machine stops.
    struct CloseAtEnd {
      ~CloseAtEnd() {
        CloseTrace();
        host::CloseFile();
      }
    } closeAtEnd;
    RunStates();
    return platform::kExitOk;
  });
}
