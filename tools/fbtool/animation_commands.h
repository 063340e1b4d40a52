// Fbtool's commands on animations.
#pragma once
#include <vector>

#include "tools/fbtool/commands.h"

std::vector<FbtoolCommand> AnimationCommands();  // play, frames
