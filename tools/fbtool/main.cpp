// fbtool: command-line tools for the game's pictures, built on the frame-buffer library.
#include <string>
#include <vector>

#include "fb/program.h"
#include "platform/command_line/options.h"
#include "platform/command_line/quoted_field.h"
#include "tools/fbtool/animation_commands.h"
#include "tools/fbtool/command_line.h"
#include "tools/fbtool/commands.h"
#include "tools/fbtool/picture_commands.h"
#include "tools/fbtool/showcase_commands.h"

namespace {

std::vector<FbtoolCommand> AllCommands() {
  std::vector<FbtoolCommand> all;
  for (auto list : {PictureCommands, AnimationCommands, ShowcaseCommands}) {
    const std::vector<FbtoolCommand> some = list();
    all.insert(all.end(), some.begin(), some.end());
  }
  return all;
}

int Run(int argc, char** argv) {
  const std::vector<FbtoolCommand> commands = AllCommands();
  const platform::ProgramCommandLine program = FbtoolCommandLine();
  platform::CommandLine line = platform::ReadCommandLine(argc, argv, program);
  if (line.answered) return line.status;
  std::vector<std::string>& rest = line.rest;
  if (!rest.empty() && rest.front() == "--") rest.erase(rest.begin());
  if (rest.empty()) return platform::UsageError("fbtool", "no command given");
  const std::string name = rest.front();
  std::vector<std::string> args(rest.begin() + 1, rest.end());
  // The front door takes --help wherever it stands; after a command it asks for that command's help.
  if (line.options.help) args.insert(args.begin(), "--help");
  for (const FbtoolCommand& c : commands) {
    if (name != c.name) continue;
    // Each command starts the machine it needs, if any, once its arguments are known to be good:
    // `info` and a usage error need no display, and `topng` always runs headless.
    return FbRunProgram(
        "fbtool", line.options, [&] { return c.run(args, line.options); }, FbMachineStart::kByTheBody);
  }
  const bool option = name.size() > 1 && name[0] == '-';
  return platform::UsageError(
      "fbtool", (option ? "unknown option " : "unknown command ") + platform::QuotedField(name));
}

}  // namespace

int main(int argc, char** argv) { return Run(argc, argv); }
