// The menu with its snow: entering it, and one frame of it.
#pragma once
#include "game/states.h"

State MenuEnter();
State MenuFrame();
