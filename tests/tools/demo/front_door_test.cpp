// Every program built here reads its command line through the same front door: a bad argument,
// --version and --help look the same in each, apart from the program's name.
#include <string>
#include <vector>

#include "tests/tools/fbtool/fbtool_run.h"

namespace fbtool_test {
namespace {

class FrontDoor : public Fbtool {
 protected:
  Result RunProgram(const std::string& program, const std::string& args) {
    const std::string command =
        "'" + program + "' " + args + " >'" + Path("out.txt") + "' 2>'" + Path("err.txt") + "' </dev/null";
    const int raw = std::system(command.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(Path("out.txt"));
    r.err = Slurp(Path("err.txt"));
    return r;
  }
};

TEST_F(FrontDoor, EveryProgramAnswersAlike) {
  const struct {
    const char* name;
    const char* path;
  } programs[] = {{"giftrelay", GR_GIFTRELAY}, {"fbtool", GR_FBTOOL}, {"fade-demo", GR_FADE_DEMO}};
  for (const auto& p : programs) {
    SCOPED_TRACE(p.name);
    const std::string name = p.name, tryHelp = "Try '" + name + " --help'.\n";
    const struct {
      std::string args;
      int status;
      std::string out, err;  // the whole of each stream; out "*": checked below
    } cases[] = {
        {"--bogus", 2, "", name + ": unknown option '--bogus'\n" + tryHelp},
        {"--headless --scale 0", 2, "", name + ": --scale: expected 1 to 16 times, got '0'\n" + tryHelp},
        {"--help=yes", 2, "", name + ": --help: takes no value\n" + tryHelp},
        {"--version", 0, name + " " GR_VERSION "\n", ""},
        {"--version extra", 2, "", name + ": --version: unexpected argument 'extra'\n" + tryHelp},
        {"--headless --version", 2, "", name + ": --version: unexpected argument '--headless'\n" + tryHelp},
        {"--help", 0, "*", ""},
    };
    for (const auto& c : cases) {
      const Result r = RunProgram(p.path, c.args);
      EXPECT_EQ(r.status, c.status) << c.args;
      EXPECT_EQ(r.err, c.err) << c.args;
      if (c.out != "*") { EXPECT_EQ(r.out, c.out) << c.args; }
    }
    const std::string help = RunProgram(p.path, "--help").out;
    EXPECT_EQ(help.rfind("Usage: " + name + " [options]", 0), 0u) << help;
    for (const char* row : {"  --headless ", "  -h, --help ", "  --version "})
      EXPECT_NE(help.find(row), std::string::npos) << row;
  }
}

}  // namespace
}  // namespace fbtool_test
