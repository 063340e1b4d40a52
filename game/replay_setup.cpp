// A replay's recording, read and checked before the run; the record's game checked against the
// record; a recording printed as a link.
#include "game/replay_setup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/best_game.h"
#include "game/record.h"
#include "game/record_game.h"
#include "game/replay_source.h"
#include "game/run_game.h"
#include "game/share_code.h"
#include "platform/command_line/options.h"
#include "platform/command_line/quoted_field.h"
#include "platform/files/regular_file.h"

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

// Standard error put aside while a run is played through unseen: its lines are the real run's
// to say, once.
class StandardErrorAside {
 public:
  StandardErrorAside() {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
  }
  ~StandardErrorAside() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, 2);
    ::close(saved_);
  }

 private:
  int saved_ = -1;
};

// The run of `script` played through once, headless and unseen, for what it ends with.
RunOutcome PlayedThroughUnseen(const GameOptions& options, const std::string& script,
                               const std::string& name) {
  GameOptions check;
  check.host.headless = true;
  check.host.directory = options.host.directory;
  check.pictureFolders = options.pictureFolders;
  check.host.replayScript = script;
  check.host.replayName = name;
  RunOutcome outcome;
  StandardErrorAside aside;
  RunGame(check, &outcome);
  return outcome;
}

// The record's game, if it plays to the record kept beside it; `outcome`: its run's.
int PrepareRecordGame(GameOptions* options, RunOutcome* outcome) {
  // The installed game keeps both files in its data folder; otherwise they are in the game's.
  const std::string folder = options->recordFolder.empty() ? options->host.directory : options->recordFolder;
  const std::filesystem::path kept = folder.empty() ? std::filesystem::path(kRecordGameFile)
                                                    : std::filesystem::path(folder) / kRecordGameFile;
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(kept, ec))) {
    return Fail(platform::kExitStartFailure,
                "there is no record's game yet: a game that sets a record keeps it as " +
                    std::string(kRecordGameFile) + " in " + platform::FolderNamed(folder));
  }
  ReplaySource source = ReadReplay(kRecordGameFile, folder);
  if (source.status != 0) return Fail(source.status, source.error);
  int record = 0;
  if (!RecordHere(folder, &record))
    return Fail(platform::kExitStartFailure,
                std::string(kRecordFile) + " holds no record: enkka.rec is ignored");
  // Played through once, headless, to see that it ends in that record.
  *outcome = PlayedThroughUnseen(*options, source.text, kRecordGameFile);
  // A run that cannot start (a picture missing) says why when it is run itself.
  if (outcome->status != platform::kExitStartFailure && outcome->record != record) {
    return Fail(platform::kExitStartFailure, std::string(kRecordGameFile) +
                                                 " does not end in the record of " + kRecordFile + " (" +
                                                 std::to_string(record) + "): it is ignored");
  }
  options->host.replayScript = source.text;
  options->host.replayName = kRecordGameFile;
  // The kept run may hold games before the one that set the record, its last: it opens there.
  if (outcome->lastPlayedGameStart > 0) options->host.replayShowsFrom = outcome->lastPlayedGameStart;
  return platform::kExitOk;
}

// Where a --gif-from or --gif-to value is in the run: a retrace, or game N's start (`from`) or
// the close of its map (`to`; -1 for a game the run ends in). False with one line.
bool GifPlace(const std::string& option, const std::string& value, const std::vector<PlayedGame>& games,
              bool from, int64_t* retrace, std::string* error) {
  if (value.rfind("game ", 0) != 0) {
    *retrace = std::stoll(value);
    return true;
  }
  const long long n = std::stoll(value.substr(5));
  if (n > static_cast<long long>(games.size())) {
    *error = option + ": there is no game " + std::to_string(n) + " in the run (it has " +
             std::to_string(games.size()) + ")";
    return false;
  }
  const PlayedGame& game = games[static_cast<size_t>(n - 1)];
  *retrace = from ? game.start : game.end;
  return true;
}

// The stretch of the run its GIF shows: the best game (from its start to the close of its
// map), unless --gif-from or --gif-to say otherwise, from the games of the run's `outcome`.
int PrepareGif(GameOptions* options, const RunOutcome& outcome) {
  const std::vector<PlayedGame>& games = outcome.games;
  const int best = BestGame(games);
  std::string error;
  int64_t from = 0, to = -1;
  if (!options->gifFrom.empty()) {
    if (!GifPlace("--gif-from", options->gifFrom, games, true, &from, &error))
      return Fail(platform::kExitUsage, error);
  } else if (options->gifTo.empty() && best >= 0) {
    from = games[static_cast<size_t>(best)].start;
  }
  if (!options->gifTo.empty()) {
    if (!GifPlace("--gif-to", options->gifTo, games, false, &to, &error))
      return Fail(platform::kExitUsage, error);
  } else if (options->gifFrom.empty() && best >= 0) {
    to = games[static_cast<size_t>(best)].end;
  }
  if (to >= 0 && to <= from)
    return Fail(platform::kExitUsage, "--gif-to: retrace " + std::to_string(to) +
                                          " is not after the GIF's start (" + std::to_string(from) + ")");
  options->gifFromRetrace = from;
  options->gifToRetrace = to;
  // A stretch that begins before the replay would begin to show needs the run shown from its start.
  int64_t shownFrom = -1;
  for (const PlayedGame& game : games) {
    if (game.start >= options->host.replayShowsFrom) {
      shownFrom = game.start;
      break;
    }
  }
  if (shownFrom < 0 || from < shownFrom) options->host.replayFromStart = true;
  return platform::kExitOk;
}

}  // namespace

int PrepareReplay(GameOptions* options) {
  options->host.replaySpeed = options->replaySpeed;
  options->host.replayFromStart = options->replayFromStartGiven;
  RunOutcome outcome;
  bool played = false;
  if (options->replayRecord) {
    if (const int status = PrepareRecordGame(options, &outcome); status != platform::kExitOk) return status;
    played = true;
  } else {
    if (options->replay.empty()) return platform::kExitOk;
    ReplaySource source = ReadReplay(options->replay, options->host.directory);
    if (source.status != 0) return Fail(source.status, source.error);
    options->host.replayScript = source.text;
    options->host.replayName = source.name;
  }
  if (options->gifFile.empty()) return platform::kExitOk;
  // The GIF's stretch is found in the games of the run, played through once unseen to know them.
  if (!played) outcome = PlayedThroughUnseen(*options, options->host.replayScript, options->host.replayName);
  return PrepareGif(options, outcome);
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
