// The whole game with the flip checked: however little each flip copies, display memory after
// it is the back buffer's frame, through the title, the menu, a game, the map and a demo.
#include <gtest/gtest.h>

#include "fb/core/startup.h"
#include "tests/game/pcx_files.h"
#include "tests/game/run_helpers.h"

namespace {

TEST(PartialFlip, DisplayMemoryIsTheBackBuffersFrameAfterEveryFlipOfAWholeRun) {
  testpics::TempDir dir;
  testpics::PutPictureSet(dir.path());
  FlipCheck& check = FbFlipCheck();
  check = {true, 0};
  const e2e::RunResult run = e2e::RunInProcess(
      dir, {"200 Space\n450 u\n600 Right\n700 Right\n800 Left\n900 p\n1000 p\n1300 Right\n1500 Esc\n1900 x\n"
            "2100 e\n2300 x\n2500 d\n6000 Space\n6200 l\n",
            "",
            {}});
  check.on = false;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(check.differing, 0);
  EXPECT_GT(run.trace.size(), 3000u);
}

}  // namespace
