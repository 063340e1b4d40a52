// The game's command line: the host options every program takes, and the game's own on top.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/best_game.h"

#include "platform/command_line/options.h"

struct GameOptions {
  platform::HostOptions host;
  std::string traceFile;  // --trace FILE
  // Where the installed game keeps its record and finds its pictures, in place of the working
  // folder: the record in `recordFolder`, each picture in the first of `pictureFolders` that
  // has one. Empty: the working folder.
  std::string recordFolder;
  std::vector<std::string> pictureFolders;
  std::string replay;         // --replay FILE|LINK
  bool replayRecord = false;  // --replay-record: the record's game, enkka.rec
  int replaySpeed = 1;        // --replay-speed N
  bool replaySpeedGiven = false;
  bool replayFromStartGiven = false;  // --replay-from-start
  std::string share;                  // --share FILE: print its link and end
  std::string shareBase;              // --share-base URL
  std::string gifFile;                // --gif OUT.gif
  std::string gifFrom, gifTo;         // --gif-from, --gif-to: "RETRACE" or "game N"
  // The stretch of the run the GIF shows, set as the replay is prepared: retraces from
  // `gifFromRetrace` up to `gifToRetrace` (-1: the run's end).
  int64_t gifFromRetrace = 0, gifToRetrace = -1;
  // The shared record table (a giftrelay-server): nothing is sent anywhere unless one is named.
  std::string submitUrl;   // --submit URL: send a game to the table and end
  std::string submitName;  // --name NAME
  std::string submitGame;  // the FILE or LINK after --submit; empty: the record's game
  std::string recordsUrl;  // --records URL: print the table and end
  int recordsLimit = 10;   // --limit N
  bool recordsLimitGiven = false;
  std::string standingUrl;  // --records-url URL, or the config file's: the map says the record's rank
};

// What a run ended with, for a caller that wants to know (a replay's summary).
struct RunOutcome {
  int status = 0;
  int delivered = 0, level = 0, record = 0;
  long long retraces = 0;
  long long lastPlayedGameStart = -1;  // LastPlayedGameStart() at the end
  std::vector<PlayedGame> games;       // the games the player played, in order
};

struct GameArguments {
  GameOptions options;
  std::string error;  // non-empty: a usage error in one line
};

// The game's front door: its name, version, help and options. The setters write into `options`.
platform::ProgramCommandLine GameCommandLine(GameOptions* options);
// The command line read without a word printed (for tests and callers that run the game).
GameArguments ParseGameArguments(int argc, char** argv);
// What `giftrelay --help` prints: usage, every option the game takes, and its keys.
std::string GameHelp();
