// fade-demo, the smallest program on the library, ends and reports as every program does.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/fbtool/fbtool_run.h"

namespace fbtool_test {
namespace {

// Runs the demo program with a given argument list and judges it from outside, by its exit status,
// its two output streams and the picture file it leaves. RunDemo fixes which program is run, so
// the tests differ only in their arguments and in what they expect.
class FadeDemo : public Fbtool {
 protected:
  Result RunDemo(const std::vector<std::string>& args) { return RunProgram(GR_FADE_DEMO, args); }
};

TEST_F(FadeDemo, EachWayARunEndsHasItsStatusAndOneLine) {
  const struct Case {
    std::vector<std::string> args;
    int status;
    std::string errStart;
  } cases[] = {
      {{"--headless"}, 0, ""},
      {{"--headless", "-C", "/nonexistent-dir"}, 1, "fade-demo: -C /nonexistent-dir: "},
      {{"--headless", "--max-retraces", "50"}, 3, "fade-demo: stopped at retrace 50 (--max-retraces)"},
      {{"--headless", "--bogus"}, 2, "fade-demo: unknown option '--bogus'"},
      {{"--headless", "--trace", "t.jsonl"}, 2, "fade-demo: unknown option '--trace'"},
      {{"--headless", "extra"}, 2, "fade-demo: unexpected argument 'extra'"},
  };
  for (const Case& c : cases) {
    const Result r = RunDemo(c.args);
    const std::string args = Joined(c.args);
    EXPECT_EQ(r.status, c.status) << args << ": " << r.err;
    // Searching back from position 0 makes this a prefix test, and an empty errStart matches
    // whatever was written.
    EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << args << ": " << r.err;
    // Status 2 is left out because a line pointing to --help follows its message.
    if (c.status == 1 || c.status == 3) { EXPECT_EQ(Lines(r.err), 1) << args << ": " << r.err; }
  }
}

TEST_F(FadeDemo, RunsInTheFolderOfMinusC) {
  // The screenshot name is relative, so it lands in dir_ only if -C is applied before the picture
  // is written.
  const Result r = RunDemo({"--headless", "-C", dir_, "--screenshot", "70:shot.png"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(Path("shot.png")));
}

TEST_F(FadeDemo, HelpListsOnlyTheOptionsItTakes) {
  const Result r = RunDemo({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("  --screenshot N:FILE.png "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("--trace"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace fbtool_test
