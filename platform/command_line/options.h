// The command line of every program built on the library: the host options they all share
// (which machine to run on and how the headless machine is driven) and, on top, each
// program's own. Every option is named once, in a table; the parser, the checks and --help
// all read it, so that all programs speak alike.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Screenshot {
  int64_t retrace = 0;
  std::string path;
};

struct HostOptions {
  bool headless = false;
  std::string keysFile;                 // --keys FILE
  double startTime = 12 * 3600.0;       // --start-time HH:MM:SS.hh, seconds since midnight
  bool startTimeGiven = false;          // else a key script's start time, or a window's local time
  std::string recordFile;               // --record FILE
  std::vector<Screenshot> screenshots;  // --screenshot N:FILE.png (repeatable)
  int64_t maxRetraces = -1;             // --max-retraces N; -1 = no limit
  int scale = 0;                        // --scale N; 0 = fit the desktop
  bool square = false;                  // --square
  bool fullscreen = false;              // --fullscreen
  uint32_t dosMemoryKB = 640;           // --dos-memory KB
  uint32_t xmsKB = 16 * 1024;           // --xms KB
  std::string directory;                // -C DIR
  bool help = false;                    // --help
  bool version = false;                 // --version
  std::string windowTitle;              // set by the program; empty: the program's file name

  // A replay, set by the program (which reads the recording from a file or a link and checks
  // it first): the machine plays its keys and start time, as --keys does, and a window shows it
  // from the program's first game at the speed asked for, steered by the keyboard.
  std::string replayScript;         // the recording's text; empty: no replay
  std::string replayName;           // what the recording's errors name
  int replaySpeed = 1;              // window: 1, 2, 4, 8 or 16 times real speed at the start
  bool replayFromStart = false;     // show it from the start, not from the first game
  int64_t replayShowsFrom = 0;      // show it from the first game that starts here or later
  std::optional<int> replayRecord;  // set by the machine: the record its header gives, if any
  // Sees what the display shows over the part of the run a replay shows: `count` retraces from
  // `retrace` on, through `colours` (`picture` false in text mode). For writing the run out as
  // an animation.
  std::function<void(int64_t retrace, int64_t count, const uint8_t* frame, const uint8_t* colours,
                     bool picture)>
      shownRetraces;
};

// Exit statuses every program shares.
constexpr int kExitOk = 0;
constexpr int kExitStartFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitRunLimit =
    3;  // headless: --max-retraces reached, or waiting for a key the script never sends

// One option: the only place it is named.
struct Option {
  std::string name;   // "--scale", "-C"
  std::string value;  // the value's name in --help ("N", "FILE"); empty for a flag
  std::string help;   // its line in --help
  // Takes the value (empty for a flag) into the program's settings. Returns "" or what is
  // wrong with the value; the parser puts "NAME: " before it.
  std::function<std::string(const std::string& value)> set;
  std::string alias = "";  // a second spelling, shown before the name in --help
};
using OptionTable = std::vector<Option>;

// Setters for a program's own options.
std::function<std::string(const std::string&)> SetsFlag(bool* target);
// A file or folder name: an empty one is refused.
std::function<std::string(const std::string&)> SetsName(std::string* target);

struct ParseResult {
  HostOptions options;
  std::vector<std::string> rest;  // arguments that are no option of the program, in order
  std::string error;              // non-empty: one line saying what is wrong
};

// The host options a program takes, by name ("--headless", "-C"); no value: every one. --help
// and --version are every program's.
using HostOptionNames = std::optional<std::vector<std::string>>;

// Takes the host options (those of `hostOptions`) and the program's own (`programOptions`,
// whose setters write where the program wants them) out of argv; everything else is left in
// `rest` for the program. A `--` ends option parsing.
ParseResult ParseOptions(int argc, char** argv, const OptionTable& programOptions,
                         const HostOptionNames& hostOptions = std::nullopt);
ParseResult ParseHostOptions(int argc, char** argv);
// The lines of --help for the host options it takes and the program's own, --help last.
std::string OptionsHelp(const OptionTable& programOptions, const HostOptionNames& hostOptions = std::nullopt);
std::string HostOptionsHelp();

// For a program that takes no plain arguments: the usage error for the first of `rest`
// ("unknown option '--bogus'", "unexpected argument 'x'"), or "" when there is none.
std::string UnexpectedArgument(const std::vector<std::string>& rest);

// What a program tells its one front door about itself: its name, what --help and --version
// print, its own options beside the host ones, and what it does with plain arguments.
enum class ProgramArguments {
  kNone,     // none: the first is a usage error
  kPlain,    // plain arguments (a "--" before them is dropped); a "-x" among them is unknown
  kCommand,  // a command and its own arguments, left as they are; --help after a command is its own
};
struct ProgramCommandLine {
  std::string name;     // starts every message, "NAME: ..."
  std::string version;  // --version prints "NAME VERSION"
  std::string usage;    // what follows "Usage: NAME " in --help ("[options] FONT")
  std::string about;    // the lines under the usage line, each ending in a newline
  OptionTable options;  // the program's own, listed after the host options
  // The host options it takes; a program that runs no machine (a server) takes none, and they
  // are unknown options to it, absent from its --help and manual page.
  HostOptionNames hostOptions;
  ProgramArguments arguments = ProgramArguments::kNone;
  std::string helpBeforeOptions;  // e.g. a list of commands, ending in a blank line
  std::string helpAfterOptions;   // e.g. the keys, after a blank line
  // What each exit status means for this program, for its manual page.
  struct ExitStatus {
    int status;
    std::string when;
  };
  std::vector<ExitStatus> exitStatuses;
  // Options that only go with others, once all are read: "" or what is wrong, in one line.
  std::function<std::string(const ParseResult& parsed)> check;
};

// The command line read against the program's table, without a word printed: `error` is a
// mistake; else `options.help` or `options.version` asks for what the front door prints.
ParseResult ParseCommandLine(int argc, char** argv, const ProgramCommandLine& program);
// What --help prints: the usage line, the program's lines, every option (--help and --version
// among them).
std::string ProgramHelp(const ProgramCommandLine& program);

// The OPTIONS and EXIT STATUS sections of the program's manual page, in roff, from the same
// table --help lists.
std::string ManPageSections(const ProgramCommandLine& program);

struct CommandLine {
  HostOptions options;
  std::vector<std::string> rest;  // the program's plain arguments, or its command and arguments
  bool answered = false;          // help, the version or a mistake was printed: end with `status`
  int status = kExitOk;
};
// The one front door of every program: reads the command line; prints --help and --version to
// standard output, and a mistake as one line and the "Try 'NAME --help'." line to standard
// error with status 2.
CommandLine ReadCommandLine(int argc, char** argv, const ProgramCommandLine& program);
// A mistake the program finds in its arguments itself, said as the front door says one;
// returns kExitUsage.
int UsageError(const std::string& program, const std::string& what);

// "HH:MM:SS.hh" (hundredths optional) to seconds since midnight; false when malformed.
bool ParseTimeOfDay(const std::string& text, double* seconds);

}  // namespace platform
