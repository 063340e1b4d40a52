// The name a program's messages start with ("giftrelay: ..."), set as its run starts, so that
// lines said deep in the machine (a recording or a screenshot that cannot be written) carry it
// as the program's own lines do.
#pragma once
#include <string>

namespace platform {

void SetProgramName(const std::string& name);
const std::string& ProgramName();

}  // namespace platform
