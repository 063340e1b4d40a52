// Running the game once: the trace, and every way the run can end as an exit status.
#include <cstdio>
#include <string>

#include "fb/fb.h"
#include "fb/program.h"
#include "game/game.h"
#include "game/globals.h"
#include "game/states.h"
#include "game/trace.h"
#include "host/host.h"
#include "platform/options.h"

int RunGame(const GameOptions& options) {
  return FbRunProgram("giftrelay", options.host, [&options] {
    // The machine's start gave a fresh memory and library; the game's own state starts here.
    ResetGame();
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
