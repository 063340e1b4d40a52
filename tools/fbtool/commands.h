// The registry of fbtool's commands: each area of the tool contributes its list.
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

std::vector<FbtoolCommand> PictureCommands();    // info, topng, view, enlarge
std::vector<FbtoolCommand> AnimationCommands();  // play, frames
std::vector<FbtoolCommand> ShowcaseCommands();   // text, demo
