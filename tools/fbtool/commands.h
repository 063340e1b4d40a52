// A command of fbtool. Each area of the tool gives its list of them (picture_commands.h,
// animation_commands.h, showcase_commands.h), and the tool takes them all.
#pragma once
#include <string>
#include <vector>

#include "platform/command_line/options.h"

struct FbtoolCommand {
  const char* name;
  const char* usage;    // the arguments after the name, e.g. "FILE.pcx OUT.png"
  const char* summary;  // one line for the command list
  // `args` are the command's own arguments (host options already taken out); the result is
  // the exit status.
  int (*run)(const std::vector<std::string>& args, const platform::HostOptions& host);
};
