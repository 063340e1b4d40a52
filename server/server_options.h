// giftrelay-server's command line: its options, read through the programs' one front door.
#pragma once
#include <cstdint>
#include <string>

#include "platform/command_line/options.h"

namespace server {

struct ServerOptions {
  std::string listenHost = "127.0.0.1";  // --listen ADDR:PORT
  int listenPort = 8070;                 // 0: a port the system chooses (printed at start)
  std::string database;                  // --db sqlite:PATH | postgresql://...; empty: the data folder's file
  int workers = 0;                       // --workers N; 0: one a core
  std::string allowOrigin;               // --allow-origin URL
  bool trustProxy = false;               // --trust-proxy
  std::string site;                      // --site DIR; empty: the build's or the installed site
  bool siteGiven = false;
  std::string pictures;              // --pictures DIR; empty: the build's or the installed ones
  int rate = 10;                     // --rate N submissions a minute per address
  int64_t maxGameRetraces = 252310;  // --max-game-time: an hour of game time
  double verifySeconds = 2;          // --verify-time SECONDS
  int queue = 64;                    // --queue N verifications waiting
};

// 70.086 retraces a second: the game's clock.
constexpr double kRetracesPerSecond = 70.086;

platform::ProgramCommandLine ServerCommandLine(ServerOptions* options);

}  // namespace server
