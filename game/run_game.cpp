// Running the game once: the trace, and every way the run can end as an exit status.
#include <cstdio>
#include <string>

#include "fb/fb.h"
#include "fb/program.h"
#include "game/game.h"
#include "game/globals.h"
#include "game/record.h"
#include "game/states.h"
#include "game/trace.h"
#include "host/host.h"
#include "platform/dos_files.h"
#include "platform/options.h"
#include "platform/png_writer.h"

int RunGame(const GameOptions& options) {
  const int failedPngs = platform::PngWriteFailures();
  bool traceWhole = true;
  int status = FbRunProgram("giftrelay", options.host, [&options, &traceWhole] {
    // The machine's start gave a fresh memory and library; the game's own state starts here.
    ResetGame();
    SetRecordFolder(options.recordFolder);
    dosfile::SetSearchFolders(options.pictureFolders);
    std::string error;
    if (!options.traceFile.empty() && !OpenTrace(options.traceFile, &error)) {
      std::fprintf(stderr, "giftrelay: %s\n", error.c_str());
      return platform::kExitStartFailure;
    }
    // However the run ends, the trace and the program's open file are closed before the machine stops.
    struct CloseAtEnd {
      bool& traceWhole;
      ~CloseAtEnd() {
        traceWhole = CloseTrace();
        host::CloseFile();
      }
    } closeAtEnd{traceWhole};
    RunStates();
    return platform::kExitOk;
  });
  // The machine has said which screenshot it could not write, and why.
  const bool screenshotsWhole = platform::PngWriteFailures() == failedPngs;
  if (status == platform::kExitOk && !(traceWhole && screenshotsWhole)) status = kExitNotWritten;
  return status;
}
