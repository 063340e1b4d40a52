// Fbtool's showcase of the library.
#pragma once
#include <vector>

#include "tools/fbtool/commands.h"

std::vector<FbtoolCommand> ShowcaseCommands();  // text, demo
