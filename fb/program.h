// The run of a program built on the library, the same for every such program: change to the
// -C folder, start the machine, run the program's body, turn the way the run ended into the
// exit status, stop the machine and go back to the folder it started in.
#pragma once
#include <functional>

#include "platform/command_line/options.h"

// `name` starts every message ("name: ..."). The body returns the program's own status; a run
// limit (status 3) or an end from inside (host::EndProgram) return theirs. A -C folder that
// cannot be entered, or a machine that cannot be had, is one line on standard error and
// status 1, and the body does not run.
//
// A program whose work needs no machine, or a machine of its own choosing (fbtool's commands:
// `info` reads a file, `topng` always runs headless), passes kByTheBody: the envelope then only
// changes folder and turns the run's end into a status, and the body starts and stops what it
// needs.
enum class FbMachineStart { kStart, kByTheBody };
int FbRunProgram(const char* name, const platform::HostOptions& options, const std::function<int()>& body,
                 FbMachineStart start = FbMachineStart::kStart);
