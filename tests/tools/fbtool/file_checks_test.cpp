// fbtool's verdict on a file is the player's and the system's: `info` and `play` agree on every
// animation, and a pipe is refused at once by every command that reads a file.
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/tools/fbtool/fbtool_run.h"

namespace {

using namespace fbtool_test;
using FbtoolFileChecks = Fbtool;

Bytes Corpus(const std::string& name) {
  std::ifstream in(std::string(GR_SOURCE_DIR) + "/tests/fuzz/corpus_fli/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Files the examination once called played and the player refused: their data runs past its
// chunk or off the picture. Both commands now refuse each, in one line, with status 1.
TEST_F(FbtoolFileChecks, InfoAndPlayAgreeOnAnimationsWhoseDataTheDecodersCannotFollow) {
  const struct {
    const char* corpus;
    size_t at;
    uint8_t value;
  } cases[] = {
      {"line_delta.fli", 144, 7},     // the line count: more lines than the data holds
      {"line_delta.fli", 145, 0xFF},  // a line count beyond the last row
      {"line_delta.fli", 142, 0x7F},  // the first line beyond the last row
      {"mixed.fli", 7, 0x00},         // a frame count of 0: nothing to play, both say so alike
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.corpus) + " byte " + std::to_string(c.at));
    Bytes file = Corpus(c.corpus);
    ASSERT_GT(file.size(), c.at);
    file[c.at] = c.value;
    WriteFile(Path("m.fli"), file);
    const Result info = Run({"info", Path("m.fli")});
    const Result play = Run({"--headless", "play", Path("m.fli")});
    EXPECT_EQ(info.status, play.status) << info.err << play.err;
    if (play.status != 0) {
      EXPECT_EQ(info.status, 1);
      EXPECT_EQ(Lines(info.err), 1) << info.err;
      EXPECT_EQ(Lines(play.err), 1) << play.err;
    }
  }
}

// A pipe has no end until its writer closes it; opening one to read would wait for a writer.
TEST_F(FbtoolFileChecks, APipeIsRefusedAtOnceByEveryCommandThatReadsAFile) {
  for (const char* name : {"p.fli", "p.pcx", "p.png"}) {
    ASSERT_EQ(::mkfifo(Path(name).c_str(), 0644), 0);
    const std::vector<std::vector<std::string>> commands = {
        {"info", Path(name)},
        {"--headless", "play", Path(name)},
        {"frames", Path(name), Path("out")},
        {"topng", Path(name), Path("o.png")},
        {"--headless", "view", Path(name)},
        {"enlarge", Path(name), Path("o.png")},
    };
    for (const auto& command : commands) {
      SCOPED_TRACE(command[command[0] == "--headless" ? 1 : 0] + " " + name);
      const Result r = Run(command);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "fbtool: " + Path(name) + ": is not a regular file (a pipe)\n");
    }
  }
}

}  // namespace
