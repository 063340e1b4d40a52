// Running the whole game in this process from a command line, as its main does, for tests that
// read what it showed, wrote and said.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/options.h"
#include "game/run_game.h"
#include "platform/command_line/options.h"

namespace testsupport {

struct GameRun {
  int status = -1;
  std::string out, err;  // what it printed, when taken
};

struct GameCall {
  std::vector<std::string> args;  // after the program's name
  bool takeOutput = true;         // stdout and stderr read back, not shown
  bool mayBeRefused = false;      // a command line the parser refuses is a result, not a failure
};

// A refused command line ends as the program would: the usage status, with the parser's message.
inline GameRun RunGameInProcess(const GameCall& call) {
  std::vector<std::string> args = {"giftrelay"};
  args.insert(args.end(), call.args.begin(), call.args.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  const GameArguments parsed = ParseGameArguments(static_cast<int>(argv.size()), argv.data());
  GameRun run;
  if (!parsed.error.empty()) {
    if (!call.mayBeRefused) ADD_FAILURE() << "the command line is refused: " << parsed.error;
    run.status = platform::kExitUsage;
    run.err = parsed.error;
    return run;
  }
  if (!call.takeOutput) {
    run.status = RunGame(parsed.options);
    return run;
  }
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  run.status = RunGame(parsed.options);
  run.err = ::testing::internal::GetCapturedStderr();
  run.out = ::testing::internal::GetCapturedStdout();
  return run;
}

}  // namespace testsupport
