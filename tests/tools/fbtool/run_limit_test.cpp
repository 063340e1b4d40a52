// fbtool's commands that show something, ended by --max-retraces: at that retrace, status 3.
#include <string>
#include <vector>

#include "tests/fb/extra/fli_writer.h"
#include "tests/tools/fbtool/fbtool_run.h"

namespace {

using namespace fbtool_test;
using FbtoolRunLimit = Fbtool;

// Each command runs to the limit, whether or not it would have ended earlier by itself (a
// short animation played once, a picture with no screenshot due), and still takes the
// screenshots on the way; in its one line, a warning of its own may come first.
TEST_F(FbtoolRunLimit, EveryCommandThatShowsSomethingEndsAtTheLimitWithStatusThree) {
  fliw::Save(Path("a.fli"), fliw::Write(fliw::MovingPicture(2)));
  const std::string picture = std::string(GR_SOURCE_DIR) + "/tests/fixtures/pcx/im_320x200.pcx";
  const std::string font = std::string(GR_BINARY_DIR) + "/pictures/font8x8.fnt";
  const struct {
    const char* name;
    std::vector<std::string> command;
  } cases[] = {
      {"play", {"play", Path("a.fli")}},
      {"play --loop", {"play", Path("a.fli"), "--loop"}},
      {"view", {"view", picture}},
      {"demo", {"demo", font}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Path("s.png"));
    std::vector<std::string> args = {"--headless", "--max-retraces", "300", "--screenshot",
                                     "100:" + Path("s.png")};
    args.insert(args.end(), c.command.begin(), c.command.end());
    const Result r = Run(args);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.err, "fbtool: stopped at retrace 300 (--max-retraces)\n");
    Png png;
    EXPECT_TRUE(ReadPng(Path("s.png"), &png));
  }
}

// Without a limit, the same commands end by themselves as before: after their last screenshot.
TEST_F(FbtoolRunLimit, WithoutALimitTheCommandsEndByThemselves) {
  fliw::Save(Path("a.fli"), fliw::Write(fliw::MovingPicture(2)));
  const Result r = Run({"--headless", "--screenshot", "299:" + Path("s.png"), "play", Path("a.fli")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

}  // namespace
