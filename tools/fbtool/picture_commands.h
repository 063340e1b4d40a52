// Fbtool's commands on pictures.
#pragma once
#include <vector>

#include "tools/fbtool/commands.h"

std::vector<FbtoolCommand> PictureCommands();  // info, topng, view, enlarge
