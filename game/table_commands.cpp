// --submit: the game to send, read and packed into its share code before anything is sent.
#include "game/table_commands.h"

#include <cstdio>
#include <filesystem>

#include "game/record_game.h"
#include "game/record_table.h"
#include "game/replay_source.h"
#include "game/share_code.h"

int SubmitFromCommandLine(const GameOptions& options) {
  // The record's game is where the record is: the data folder of the installed game, else the
  // game's folder.
  const bool recordGame = options.submitGame.empty();
  const std::string folder =
      recordGame && !options.recordFolder.empty() ? options.recordFolder : options.host.directory;
  std::error_code ec;
  if (recordGame &&
      !std::filesystem::exists(std::filesystem::path(folder.empty() ? "." : folder) / kRecordGameFile, ec)) {
    std::fprintf(stderr, "giftrelay: no record game yet (%s): set a record first, or name a FILE or LINK\n",
                 kRecordGameFile);
    return 1;
  }
  const ReplaySource source = ReadReplay(recordGame ? kRecordGameFile : options.submitGame, folder);
  std::string code, error;
  if (source.status == 0 && !EncodeShareCode(source.text, &code, &error)) {
    std::fprintf(stderr, "giftrelay: %s\n", error.c_str());
    return 2;
  }
  if (source.status != 0) {
    std::fprintf(stderr, "giftrelay: %s\n", source.error.c_str());
    return source.status;
  }
  return table::SubmitGame(options.submitUrl, code, options.submitName);
}
