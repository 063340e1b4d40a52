// Host options shared by every program built on the library: which machine to run on and how
// the headless machine is driven. Parsed in one place so that all programs speak alike.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct Screenshot {
  int64_t retrace = 0;
  std::string path;
};

struct HostOptions {
  bool headless = false;
  std::string keysFile;               // --keys FILE
  double startTime = 12 * 3600.0;     // --start-time HH:MM:SS.hh, seconds since midnight
  bool startTimeGiven = false;        // else a key script's start time, or a window's local time
  std::string recordFile;             // --record FILE
  std::vector<Screenshot> screenshots;  // --screenshot N:FILE.png (repeatable)
  int64_t maxRetraces = -1;           // --max-retraces N; -1 = no limit
  int scale = 0;                      // --scale N; 0 = fit the desktop
  bool square = false;                // --square
  bool fullscreen = false;            // --fullscreen
  uint32_t dosMemoryKB = 640;         // --dos-memory KB
  uint32_t xmsKB = 16 * 1024;         // --xms KB
  std::string directory;              // -C DIR
  std::string traceFile;              // --trace FILE
  bool help = false;                  // --help
};

// Exit statuses every program shares.
constexpr int kExitOk = 0;
constexpr int kExitStartFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitRunLimit = 3;   // headless: --max-retraces reached, or waiting for a key the script never sends
constexpr int kExitOverflow = 4;   // the game's 16-bit arithmetic overflowed

struct ParseResult {
  HostOptions options;
  std::vector<std::string> rest;  // arguments that are not host options, in order
  std::string error;              // non-empty: one line saying what is wrong
};

// Takes the host options out of argv; everything else is left in `rest` for the program.
// A `--` ends option parsing.
ParseResult ParseHostOptions(int argc, char** argv);
std::string HostOptionsHelp();

// "HH:MM:SS.hh" (hundredths optional) to seconds since midnight; false when malformed.
bool ParseTimeOfDay(const std::string& text, double* seconds);

}  // namespace platform
