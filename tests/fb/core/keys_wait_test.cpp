// Typed keys, waiting and a program's run through the library's own calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "fb/fb.h"
#include "platform/machine/platform.h"
#include "tests/support/headless_library.h"
#include "tests/support/temp_folder.h"

namespace {

platform::HostOptions WithKeys(const testsupport::TempFolder& dir, const std::string& script) {
  std::ofstream(dir / "keys.txt") << script;
  platform::HostOptions options;
  options.keysFile = dir / "keys.txt";
  return options;
}

int64_t Retrace() { return platform::Current().Ticks() / platform::kTicksPerRetrace; }

}  // namespace

TEST(FbKeysAndWaiting, KeysComeInTheOrderTypedAndSleepEndsAtAKey) {
  testsupport::TempFolder dir;
  testsupport::HeadlessLibrary library(WithKeys(dir, "100 a\n100 Left\n"));
  ASSERT_TRUE(library.ok) << library.error;
  EXPECT_EQ(FbReadKey(), "");
  FbSleep(0);  // until a key: retrace 100, not later
  EXPECT_LE(Retrace(), 101);
  EXPECT_GE(Retrace(), 100);
  EXPECT_EQ(FbReadKey(), "a");
  EXPECT_EQ(FbReadKey(), std::string("\0K", 2));
  EXPECT_EQ(FbReadKey(), "");
  const int64_t before = Retrace();
  FbSleep(1);  // no key comes: one second of retraces
  EXPECT_NEAR(static_cast<double>(Retrace() - before), 70.0, 1.0);
}

TEST(FbKeysAndWaiting, DoNothingBeforeTheLibraryIsOpen) {
  testsupport::TempFolder dir;
  std::string error;
  ASSERT_TRUE(testsupport::StartHeadlessProgram(WithKeys(dir, "1 a\n"), &error)) << error;
  FbSleep(1);
  EXPECT_EQ(Retrace(), 0);
  EXPECT_EQ(FbReadKey(), "");
  ASSERT_NE(testsupport::OpenLibrary(), 0);
  FbSleep(0);
  EXPECT_EQ(FbReadKey(), "a");  // the key was left for the program
  testsupport::CloseProgram();
}

TEST(FbRunProgram, AHeadlessLimitEndsTheBodyWithItsStatusAndOneLine) {
  platform::HostOptions options;
  options.headless = true;
  options.maxRetraces = 5;
  ::testing::internal::CaptureStderr();
  const int status = FbRunProgram("prog", options, [] {
    if (FbOpen(65536) == 0) return 1;
    for (;;) FbWaitRetrace();
    return 0;
  });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, platform::kExitRunLimit);
  EXPECT_EQ(err.rfind("prog: ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(FbRunProgram("prog", options, [] { return 7; }), 7);
}
