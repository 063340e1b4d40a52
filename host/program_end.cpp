// The end of the program.
#include "host/program_end.h"

#include "platform/dos/dos_files.h"

namespace host {

void EndProgram(int status) {
  dosfile::CloseAll();
  throw ProgramEnd{status};
}

}  // namespace host
