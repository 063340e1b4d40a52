// A replay's recording, read and checked before the run; the record's game checked against the
// record; a recording printed as a link.
#include "game/replay_setup.h"

#include <cstdio>

#include "game/record.h"
#include "game/record_game.h"
#include "game/replay_source.h"
#include "game/run_game.h"
#include "game/share_code.h"
#include "platform/command_line/options.h"

namespace {

int Fail(int status, const std::string& line) {
  std::fprintf(stderr, "giftrelay: %s\n", line.c_str());
  std::fflush(stderr);
  return status;
}

// The record enkka.dat holds in `directory`: its first two bytes, little-endian.
bool RecordHere(const std::string& directory, int* record) {
  std::string bytes, error;
  if (!ReadWholeFile(kRecordFile, directory, &bytes, &error) || bytes.empty()) return false;
  const int low = static_cast<unsigned char>(bytes[0]);
  const int high = bytes.size() > 1 ? static_cast<unsigned char>(bytes[1]) : 0;
  *record = static_cast<int16_t>(low | (high << 8));
  return true;
}

// The record's game, if it plays to the record kept beside it.
int PrepareRecordGame(GameOptions* options) {
  // The installed game keeps both files in its data folder; otherwise they are in the game's.
  const std::string folder = options->recordFolder.empty() ? options->host.directory : options->recordFolder;
  ReplaySource source = ReadReplay(kRecordGameFile, folder);
  if (source.status != 0) return Fail(source.status, source.error);
  int record = 0;
  if (!RecordHere(folder, &record))
    return Fail(platform::kExitStartFailure,
                std::string(kRecordFile) + " holds no record: enkka.rec is ignored");
  // Played through once, headless, to see that it ends in that record.
  GameOptions check;
  check.host.headless = true;
  check.host.directory = options->host.directory;
  check.pictureFolders = options->pictureFolders;
  check.host.replayScript = source.text;
  check.host.replayName = kRecordGameFile;
  RunOutcome outcome;
  std::fflush(stderr);
  RunGame(check, &outcome);
  if (outcome.record != record) {
    return Fail(platform::kExitStartFailure, std::string(kRecordGameFile) +
                                                 " does not end in the record of " + kRecordFile + " (" +
                                                 std::to_string(record) + "): it is ignored");
  }
  options->host.replayScript = source.text;
  options->host.replayName = kRecordGameFile;
  // The kept run may hold games before the one that set the record, its last: it opens there.
  if (outcome.lastPlayedGameStart > 0) options->host.replayShowsFrom = outcome.lastPlayedGameStart;
  return platform::kExitOk;
}

}  // namespace

int PrepareReplay(GameOptions* options) {
  options->host.replaySpeed = options->replaySpeed;
  options->host.replayFromStart = options->replayFromStartGiven;
  if (options->replayRecord) return PrepareRecordGame(options);
  if (options->replay.empty()) return platform::kExitOk;
  ReplaySource source = ReadReplay(options->replay, options->host.directory);
  if (source.status != 0) return Fail(source.status, source.error);
  options->host.replayScript = source.text;
  options->host.replayName = source.name;
  return platform::kExitOk;
}

int PrintShareLink(const GameOptions& options) {
  ReplaySource source = ReadReplay(options.share, options.host.directory);
  if (source.status != 0) return Fail(source.status, source.error);
  std::string code, error;
  if (!EncodeShareCode(source.text, &code, &error)) return Fail(platform::kExitUsage, error);
  std::string base = options.shareBase;
  // A base that already has a fragment gives its place to the replay's.
  if (const size_t hash = base.find('#'); hash != std::string::npos) base.resize(hash);
  std::printf("%s%s%s\n", base.c_str(), kShareFragment, code.c_str());
  std::fflush(stdout);
  return platform::kExitOk;
}
