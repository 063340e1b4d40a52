// Running the game for end-to-end tests.
#include "tests/game/run_helpers.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/game_in_process.h"
#include "tests/support/run_program.h"

namespace e2e {
namespace {

// Runs the game in this process or as a child program and gathers its exit status, error text and
// trace, one string a line. RunInProcess builds its arguments from a RunSetup, while RunProgram
// and Launch pass on the caller's as they are. Launch returns without waiting, so the caller must
// wait for the process before reading its files. Field and Number then pick values out of single
// trace lines.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> ArgsFor(const testpics::TempDir& dir, const RunSetup& setup) {
  std::vector<std::string> args = {"giftrelay", "--headless", "-C",
                                   dir.path(),  "--trace",    dir / "trace.jsonl"};
  // Written even when there are no keys, so that --keys names a file of this run.
  testpics::WriteBytes(dir / "keys.txt", std::vector<uint8_t>(setup.keys.begin(), setup.keys.end()));
  args.push_back("--keys");
  args.push_back(dir / "keys.txt");
  if (!setup.startTime.empty()) {
    args.push_back("--start-time");
    args.push_back(setup.startTime);
  }
  args.insert(args.end(), setup.extraArgs.begin(), setup.extraArgs.end());
  return args;
}

}  // namespace

RunResult RunInProcess(const testpics::TempDir& dir, const RunSetup& setup) {
  std::vector<std::string> args = ArgsFor(dir, setup);
  // Leaves out args[0], the program's name.
  const testsupport::GameRun run = testsupport::RunGameInProcess({{args.begin() + 1, args.end()}});
  RunResult result;
  result.status = run.status;
  result.err = run.err;
  // After a usage error the trace stays empty, so one left in `dir` by an earlier run is not taken
  // for this run's.
  if (run.status != platform::kExitUsage) result.trace = ReadLines(dir / "trace.jsonl");
  return result;
}

std::string ProgramPath() { return std::string(GR_BINARY_DIR) + "/giftrelay"; }

RunResult RunProgram(const testpics::TempDir& dir, const std::vector<std::string>& args) {
  testsupport::ProgramCall call(ProgramPath(), args);
  call.folder = dir.path();
  call.output = "/dev/null";
  call.errors = dir / "stderr.txt";
  const testsupport::ProgramResult run = testsupport::RunProgram(call);
  RunResult result;
  result.status = run.status;
  result.err = run.err;
  // Empty unless `args` had the trace written to this name in `dir`.
  result.trace = ReadLines(dir / "trace.jsonl");
  return result;
}

// Takes the first match of the quoted name and colon; strings keep their quotes, and a missing
// field gives "".
std::string Field(const std::string& line, const std::string& name) {
  const std::string tag = "\"" + name + "\":";
  const size_t at = line.find(tag);
  if (at == std::string::npos) return "";
  size_t i = at + tag.size(), end = i;
  int depth = 0;
  bool inString = false;
  for (; end < line.size(); ++end) {
    const char c = line[end];
    if (inString) {
      // Steps over the escaped character, so \" does not end the string.
      if (c == '\\')
        ++end;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"')
      inString = true;
    else if (c == '[')
      ++depth;
    else if (c == ']' || c == '}') {
      // At depth 0 the bracket closes what encloses the value: {"retrace":12} gives 12, while
      // [1,2] is kept whole.
      if (depth == 0) break;
      --depth;
    } else if (c == ',' && depth == 0)
      break;
  }
  return line.substr(i, end - i);
}

// Throws std::invalid_argument when the field is missing or no number.
long long Number(const std::string& line, const std::string& name) { return std::stoll(Field(line, name)); }

pid_t Launch(const testpics::TempDir& dir, std::vector<std::string> args) {
  testsupport::ProgramCall call(ProgramPath(), std::move(args));
  call.name = "giftrelay";
  call.folder = dir.path();
  call.errors = dir / "stderr.txt";
  return testsupport::StartProgram(call);
}

}  // namespace e2e
