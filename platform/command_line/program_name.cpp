// The program's name for its messages.
#include "platform/command_line/program_name.h"

namespace platform {
namespace {

std::string& Held() {
  static std::string name = "program";
  return name;
}

}  // namespace

void SetProgramName(const std::string& name) { Held() = name; }
const std::string& ProgramName() { return Held(); }

}  // namespace platform
