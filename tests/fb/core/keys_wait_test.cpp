// Typed keys, waiting and a program's run through the library's own calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "fb/fb.h"
#include "platform/machine/platform.h"
#include "tests/support/headless_library_test.h"
#include "tests/support/temp_folder.h"

namespace {

int64_t Retrace() { return platform::Current().Ticks() / platform::kTicksPerRetrace; }

// Each test starts the machine itself, with a key script of its own.
class FbKeysAndWaiting : public testsupport::HeadlessLibraryTest {
 protected:
  void SetUp() override {}
  platform::HostOptions WithKeys(const std::string& script) const {
    std::ofstream(dir_ / "keys.txt") << script;
    platform::HostOptions options;
    options.keysFile = dir_ / "keys.txt";
    return options;
  }
  testsupport::TempFolder dir_;
};

}  // namespace

TEST_F(FbKeysAndWaiting, KeysComeInTheOrderTypedAndSleepEndsAtAKey) {
  ASSERT_NO_FATAL_FAILURE(StartAndOpen(WithKeys("100 a\n100 Left\n")));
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

TEST_F(FbKeysAndWaiting, DoNothingBeforeTheLibraryIsOpen) {
  ASSERT_NO_FATAL_FAILURE(StartMachine(WithKeys("1 a\n")));
  FbSleep(1);
  EXPECT_EQ(Retrace(), 0);
  EXPECT_EQ(FbReadKey(), "");
  ASSERT_NO_FATAL_FAILURE(OpenWithBackBuffer());
  FbSleep(0);
  EXPECT_EQ(FbReadKey(), "a");  // the key was left for the program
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
