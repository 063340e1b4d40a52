// Keeping the record's game beside the record.
#include "game/record_game.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/record.h"
#include "game/whole_file.h"
#include "host/replay.h"

namespace {

// The map of a game's end is shown this long in the kept recording before it ends the run.
constexpr long long kMapRetraces = 140;

}  // namespace

std::string GameRecording(bool ending) {
  std::string text = host::RecordingSoFar();
  // The kept game ends the run by itself, after its map, so that watching it ends too.
  const bool endsInQuit = text.size() >= 6 && text.compare(text.size() - 6, 6, " Quit\n") == 0;
  if (!endsInQuit) text += std::to_string(host::RetracesSoFar() + (ending ? 0 : kMapRetraces)) + " Quit\n";
  return text;
}

void OfferPlayedGame() {
  if (!host::Replaying()) host::OfferPlayedGame(GameRecording(false));
}

void KeepRecordGame(bool ending) {
  if (host::Replaying() || !RecordKeepable()) return;
  const std::string text = GameRecording(ending);
  if (WriteFileWhole(BesideRecord(kRecordGameFile), text, WholeFileMode::Replace) != WholeFile::Written) {
    std::fprintf(stderr, "giftrelay: cannot write %s (%s): the record's game is not kept\n", kRecordGameFile,
                 std::strerror(errno));
    std::fflush(stderr);
  }
}
