// fbtool's command line as its front door and its manual page read it.
#pragma once
#include "platform/command_line/options.h"

platform::ProgramCommandLine FbtoolCommandLine();
