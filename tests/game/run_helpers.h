// Running the whole game headless, in-process or as a subprocess, and reading its trace.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/game/pcx_files.h"

namespace e2e {

struct RunResult {
  int status = -1;
  std::string err;
  std::vector<std::string> trace;  // one JSON object a line
};

struct RunSetup {
  std::string keys;       // key script text
  std::string startTime;  // HH:MM:SS.hh, empty for the default
  std::vector<std::string> extraArgs;
};

// Runs the game in `dir` (which holds its pictures) through RunGame, in this process.
RunResult RunInProcess(const testpics::TempDir& dir, const RunSetup& setup);
// Runs the built program with these arguments, in `dir`; stderr captured.
RunResult RunProgram(const testpics::TempDir& dir, const std::vector<std::string>& args);
std::string ProgramPath();
// Starts the built program in `dir` with its standard error in stderr.txt; it runs on its own.
pid_t Launch(const testpics::TempDir& dir, std::vector<std::string> args);

// The raw text of a top-level field of a trace line: a number, a quoted string or an array.
std::string Field(const std::string& line, const std::string& name);
long long Number(const std::string& line, const std::string& name);

}  // namespace e2e
