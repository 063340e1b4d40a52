// The envelope every program runs in: how each way a run ends becomes its exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fb/machine.h"
#include "fb/program.h"
#include "host/program_end.h"
#include "platform/machine/platform.h"

namespace {

// Only headless is set; the other options keep their defaults, and a test that needs a folder sets
// directory on its own copy.
platform::HostOptions Headless() {
  platform::HostOptions options;
  options.headless = true;
  return options;
}

TEST(RunProgram, EachWayARunEndsGivesItsStatus) {
  // The bodies are plain function pointers, so the lambdas capture nothing. The two that never
  // return a value spell out `-> int`: their deduced type would be void, which does not convert to
  // this pointer.
  const struct Case {
    const char* what;
    int (*body)();
    int status;
    const char* err;
  } cases[] = {
      {"the body's own status", [] { return 7; }, 7, ""},
      {"an end from inside", []() -> int { host::EndProgram(4); }, 4, ""},
      {"a run limit",
       []() -> int {
         // The number becomes the status, and the text is printed between "demo: " and a newline.
         throw platform::RunLimitReached{3, "stopped at retrace 9"};
       },
       3, "demo: stopped at retrace 9\n"},
      {"an outside quit is a normal end",
       [] {
         // The request comes first so that it is already pending when the body waits for the
         // retrace.
         platform::Current().RequestQuit();
         platform::Current().WaitRetraceStart();
         return 0;
       },
       0, ""},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(FbRunProgram("demo", Headless(), c.body), c.status) << c.what;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.err) << c.what;
    // The rows share one process, so a machine left running here would also reach the next row.
    EXPECT_FALSE(platform::HasCurrent()) << c.what << ": the machine is stopped";
  }
}

TEST(RunProgram, AFolderThatCannotBeEnteredIsOneLineAndStatus1) {
  platform::HostOptions options = Headless();
  options.directory = "/nonexistent-dir";
  // Shows that the body was never entered, which the status alone would not tell.
  bool ran = false;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(FbRunProgram("demo", options,
                         [&] {
                           ran = true;
                           return 0;
                         }),
            platform::kExitStartFailure);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(ran);
  // rfind with position 0 can match only at the start, so this is a prefix test. The reason that
  // follows the prefix is left open.
  EXPECT_EQ(err.rfind("demo: -C /nonexistent-dir: ", 0), 0u) << err;
  // The first newline is also the last character, so there is one line. On empty text both sides
  // would be npos; the prefix check above rules that out.
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

TEST(RunProgram, RunsInTheFolderAndComesBack) {
  const std::filesystem::path before = std::filesystem::current_path();
  platform::HostOptions options = Headless();
  options.directory = "/";
  std::filesystem::path inside;
  EXPECT_EQ(FbRunProgram("demo", options,
                         [&] {
                           // Read during the run, because the old folder is back by the time the
                           // call returns.
                           inside = std::filesystem::current_path();
                           return 0;
                         }),
            0);
  EXPECT_EQ(inside, std::filesystem::path("/"));
  EXPECT_EQ(std::filesystem::current_path(), before);
}

}  // namespace

// A body that starts its own machine, or none: the envelope still applies -C and ends alike,
// and leaves the machine to the body.
TEST(RunProgram, ABodyThatBringsItsOwnMachine) {
  const std::filesystem::path before = std::filesystem::current_path();
  platform::HostOptions options;  // a window: the envelope must not try to open one
  options.directory = "/";
  // Starts as true, so the check below passes only if the body ran and found no machine.
  bool hadMachine = true;
  std::filesystem::path inside;
  EXPECT_EQ(FbRunProgram(
                "demo", options,
                [&] {
                  hadMachine = platform::HasCurrent();
                  inside = std::filesystem::current_path();
                  return 5;
                },
                FbMachineStart::kByTheBody),
            5);
  EXPECT_FALSE(hadMachine);
  EXPECT_EQ(inside, std::filesystem::path("/"));
  EXPECT_EQ(std::filesystem::current_path(), before);

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(FbRunProgram(
                "demo", Headless(),
                []() -> int {
                  // The body stops its machine before it throws, so the limit must become status 3
                  // and its message with no machine running.
                  std::string error;
                  EXPECT_TRUE(FbStartMachine(Headless(), &error)) << error;
                  FbStopMachine();
                  throw platform::RunLimitReached{3, "stopped at retrace 2"};
                },
                FbMachineStart::kByTheBody),
            3);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "demo: stopped at retrace 2\n");

  // The body would return 0, so the start-failure status shows that the folder is entered first in
  // this mode too.
  options.directory = "/nonexistent-dir";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(FbRunProgram(
                "demo", options, [] { return 0; }, FbMachineStart::kByTheBody),
            platform::kExitStartFailure);
  EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("demo: -C /nonexistent-dir: ", 0), 0u);
}
