// The end of the program, from anywhere inside its run.
#pragma once

namespace host {

// Ends the program: thrown by EndProgram (the game's overflow stop too), caught where the run
// began (the program envelope, FbRunProgram), which returns `status` as the exit status.
// Nothing deeper catches it.
struct ProgramEnd {
  int status;
};

// Closes the open DOS files and ends the program with `status` (throws ProgramEnd).
[[noreturn]] void EndProgram(int status = 0);

}  // namespace host
