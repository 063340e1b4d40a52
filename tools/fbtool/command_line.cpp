// fbtool's name, usage, commands and exit statuses, for --help and the manual page.
#include "tools/fbtool/command_line.h"

#include <string>
#include <vector>

#include "fb/version.h"
#include "tools/fbtool/animation_commands.h"
#include "tools/fbtool/commands.h"
#include "tools/fbtool/picture_commands.h"
#include "tools/fbtool/showcase_commands.h"

namespace {

// The list of commands --help shows before the options.
std::string CommandList() {
  std::string list = "Commands:\n";
  // The braces hold function pointers, and `auto` deduces their type only while all three
  // functions share one signature. Their order here is the order of the areas in the help.
  for (auto commands : {PictureCommands, AnimationCommands, ShowcaseCommands}) {
    for (const FbtoolCommand& c : commands()) {
      std::string line = std::string("  ") + c.name + " " + c.usage;
      // Pads short entries so the summaries line up: "  play FILE.fli [--loop]" is 24 characters
      // and gains 4 spaces. A longer entry is kept whole and pushes its summary to the right.
      if (line.size() < 28) line.resize(28, ' ');
      list += line + "  " + c.summary + "\n";
    }
  }
  return list + "\n";
}

}  // namespace

platform::ProgramCommandLine FbtoolCommandLine() {
  platform::ProgramCommandLine program;
  program.name = "fbtool";
  program.version = giftrelay::kVersion;
  program.usage = "[options] COMMAND ARGUMENTS...";
  program.about = "Examines, converts and shows the game's pictures; 'fbtool COMMAND --help' tells of one.\n";
  program.arguments = platform::ProgramArguments::kCommand;
  program.helpBeforeOptions = CommandList();
  // These are only descriptions; the commands return the statuses themselves, as Play does with
  // kExitStartFailure when CheckAnimation fails, so a new cause of failure needs its words here
  // too.
  program.exitStatuses = {
      {platform::kExitOk, "the command did its work"},
      {platform::kExitStartFailure,
       "a file could not be read or written or is not what the command takes, the -C folder could not be "
       "entered, or no machine could be had"},
      {platform::kExitUsage, "a usage error: no command, an unknown command or option, a bad value"},
      {platform::kExitRunLimit, "a headless run reached --max-retraces"},
  };
  return program;
}
