// Running the game once: the trace, and every way the run can end as an exit status.
#include <cstdio>
#include <string>

#include "fb/fb.h"
#include "fb/program.h"
#include "game/gif_writer.h"
#include "game/globals.h"
#include "game/play.h"
#include "game/record.h"
#include "game/record_file.h"
#include "game/record_table.h"
#include "game/replay_setup.h"
#include "game/run_game.h"
#include "game/states.h"
#include "game/table_commands.h"
#include "game/table_standing.h"
#include "game/trace.h"
#include "host/replay.h"
#include "platform/command_line/options.h"
#include "platform/dos/dos_files.h"
#include "platform/png/png_writer.h"
#include "platform/run/recorder.h"

int RunGame(const GameOptions& given, RunOutcome* outcome) {
  GameOptions options = given;
  if (!options.share.empty()) return PrintShareLink(options);
  if (!options.submitUrl.empty()) return SubmitFromCommandLine(options);
  if (!options.recordsUrl.empty()) return table::PrintRecords(options.recordsUrl, options.recordsLimit);
  if (const int status = PrepareReplay(&options); status != platform::kExitOk) return status;
  // Only a game played in a window asks the table where its record stands.
  if (!options.host.headless && options.host.replayScript.empty()) StartStandingFetch(options.standingUrl);
  GifWriter gif;
  if (!options.gifFile.empty()) {
    gif.SetStretch(options.gifFromRetrace, options.gifToRetrace);
    options.host.shownRetraces = gif.Observer();
  }
  const int failedPngs = platform::PngWriteFailures();
  const int failedRecordings = platform::RecordingWriteFailures();
  bool traceWhole = true;
  RunOutcome ended;
  bool gifMade = true;
  int status = FbRunProgram("giftrelay", options.host, [&options, &traceWhole, &ended, &gif, &gifMade] {
    // The machine's start gave a fresh memory and library; the game's own state starts here.
    ResetGame();
    SetRecordFolder(options.recordFolder);
    dosfile::SetSearchFolders(options.pictureFolders);
    std::string error;
    if (!options.traceFile.empty() && !OpenTrace(options.traceFile, &error)) {
      std::fprintf(stderr, "giftrelay: %s\n", error.c_str());
      return platform::kExitStartFailure;
    }
    // Beside the trace: a path relative to the game's folder, made once the machine is there.
    // A GIF that cannot be made is a file not written, as a screenshot is: said, and the run's
    // status at its end; the replay runs all the same.
    if (!options.gifFile.empty() && !gif.Open(options.gifFile, &error)) {
      std::fprintf(stderr, "giftrelay: %s\n", error.c_str());
      gifMade = false;
    }
    // However the run ends, the trace and the program's open file are closed before the machine
    // stops, and what the game ended with is taken.
    struct CloseAtEnd {
      bool& traceWhole;
      RunOutcome& ended;
      ~CloseAtEnd() {
        traceWhole = CloseTrace();
        recordfile::Close();
        ended.delivered = G.Delivered;
        ended.level = G.Level;
        ended.record = G.Record;
        ended.retraces = host::RetracesSoFar();
        ended.lastPlayedGameStart = LastPlayedGameStart();
        NoteRunEnd();
        ended.games = PlayedGames();
      }
    } closeAtEnd{traceWhole, ended};
    RunStates();
    return platform::kExitOk;
  });
  std::string gifError;
  const bool gifClosed = gif.Close(&gifError);
  if (!gifClosed) std::fprintf(stderr, "giftrelay: %s\n", gifError.c_str());
  const bool gifWhole = gifClosed && gifMade;
  // The machine has said which screenshot it could not write, and why.
  const bool screenshotsWhole = platform::PngWriteFailures() == failedPngs;
  const bool recordingWhole = platform::RecordingWriteFailures() == failedRecordings;
  if (status == platform::kExitOk && !(traceWhole && screenshotsWhole && gifWhole && recordingWhole))
    status = kExitNotWritten;
  ended.status = status;
  if (outcome) *outcome = ended;
  return status;
}
