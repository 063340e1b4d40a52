// Running the game once: the trace, and every way the run can end as an exit status.
#include <cstdio>
#include <string>

#include "fb/fb.h"
#include "fb/program.h"
#include "game/gif_writer.h"
#include "game/globals.h"
#include "game/play.h"
#include "game/played_games.h"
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

int RunGame(const GameOptions& given, RunOutcome* outcome) {
  GameOptions options = given;
  if (!options.share.empty()) return PrintShareLink(options);
  if (!options.submitUrl.empty()) return SubmitFromCommandLine(options);
  if (!options.recordsUrl.empty()) return table::PrintRecords(options.recordsUrl, options.recordsLimit);
  if (const int status = PrepareReplay(&options); status != platform::kExitOk) return status;
  // Only a game played in a window asks the table where its record stands.
  if (!options.host.headless && options.host.replayScript.empty()) StartStandingFetch(options.standingUrl);
  GifWriter gif;
  if (!options.gifFile.empty()) options.host.shownRetraces = gif.Observer();
  const int failedPngs = platform::PngWriteFailures();
  bool traceWhole = true;
  RunOutcome ended;
  int status = FbRunProgram("giftrelay", options.host, [&options, &traceWhole, &ended, &gif] {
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
    if (!options.gifFile.empty() && !gif.Open(options.gifFile, &error)) {
      std::fprintf(stderr, "giftrelay: %s\n", error.c_str());
      return platform::kExitStartFailure;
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
        ended.playedGames = PlayedGames();
        if (const std::optional<PlayedGame> best = BestPlayedGame()) {
          ended.bestDelivered = best->delivered;
          ended.bestLevel = best->level;
          ended.bestStart = best->start;
          ended.bestRetraces = best->retraces;
        }
      }
    } closeAtEnd{traceWhole, ended};
    RunStates();
    return platform::kExitOk;
  });
  std::string gifError;
  const bool gifWhole = gif.Close(&gifError);
  if (!gifWhole) std::fprintf(stderr, "giftrelay: %s\n", gifError.c_str());
  // The machine has said which screenshot it could not write, and why.
  const bool screenshotsWhole = platform::PngWriteFailures() == failedPngs;
  if (status == platform::kExitOk && !(traceWhole && screenshotsWhole && gifWhole)) status = kExitNotWritten;
  ended.status = status;
  if (outcome) *outcome = ended;
  return status;
}
