// fbtool: command-line tools for the game's pictures, built on the frame-buffer library.
#include <iostream>

#include "fb/program.h"
#include "fb/version.h"
#include "platform/options.h"
#include "platform/quoted_field.h"
#include "tools/fbtool/commands.h"

namespace {

std::vector<FbtoolCommand> AllCommands() {
  std::vector<FbtoolCommand> all;
  for (auto list : {PictureCommands, AnimationCommands, ShowcaseCommands}) {
    const std::vector<FbtoolCommand> some = list();
    all.insert(all.end(), some.begin(), some.end());
  }
  return all;
}

void PrintHelp(std::ostream& out, const std::vector<FbtoolCommand>& commands) {
  out << "usage: fbtool [HOST OPTIONS] COMMAND ARGUMENTS...\n"
         "       fbtool COMMAND --help\n\nCommands:\n";
  for (const FbtoolCommand& c : commands) {
    std::string line = std::string("  ") + c.name + " " + c.usage;
    if (line.size() < 28) line.resize(28, ' ');
    out << line << "  " << c.summary << "\n";
  }
  out << "\n" << platform::HostOptionsHelp();
}

int Run(int argc, char** argv) {
  const std::vector<FbtoolCommand> commands = AllCommands();
  platform::ParseResult parsed = platform::ParseHostOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::cerr << "fbtool: " << parsed.error << "\n";
    return platform::kExitUsage;
  }
  std::vector<std::string>& rest = parsed.rest;
  if (!rest.empty() && rest.front() == "--") rest.erase(rest.begin());
  if (rest.empty()) {
    if (parsed.options.help) {
      PrintHelp(std::cout, commands);
      return platform::kExitOk;
    }
    std::cerr << "fbtool: no command given (fbtool --help lists them)\n";
    return platform::kExitUsage;
  }
  const std::string name = rest.front();
  std::vector<std::string> args(rest.begin() + 1, rest.end());
  // The host parser takes --help wherever it stands; after a command it asks for that command's help.
  if (parsed.options.help) args.insert(args.begin(), "--help");
  for (const FbtoolCommand& c : commands) {
    if (name != c.name) continue;
    // Each command starts the machine it needs, if any, once its arguments are known to be good:
    // `info` and a usage error need no display, and `topng` always runs headless.
    return FbRunProgram(
        "fbtool", parsed.options, [&] { return c.run(args, parsed.options); }, FbMachineStart::kByTheBody);
  }
  if (name.size() > 1 && name[0] == '-') {
    std::cerr << "fbtool: unknown option " << platform::QuotedField(name) << " (fbtool --help lists them)\n";
    return platform::kExitUsage;
  }
  std::cerr << "fbtool: unknown command " << platform::QuotedField(name) << " (fbtool --help lists them)\n";
  return platform::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--version") {
    if (argc > 2) {
      std::cerr << "fbtool: --version: unexpected argument " << platform::QuotedField(argv[2]) << "\n";
      return platform::kExitUsage;
    }
    std::cout << "fbtool " << giftrelay::kVersion << "\n";
    return platform::kExitOk;
  }
  return Run(argc, argv);
}
