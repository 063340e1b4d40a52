// The title screen, shown once at start-up.
#pragma once
#include "game/states.h"

State Title();
