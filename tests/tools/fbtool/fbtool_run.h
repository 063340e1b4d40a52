// Running the built fbtool program from tests: a fresh folder per test, the exit status and
// both output streams of a run, and PNG files read back as RGB.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/png_reader.h"
#include "tests/support/run_program.h"

namespace fbtool_test {

using Bytes = std::vector<uint8_t>;

struct Result {
  int status = -1;
  std::string out, err;
};

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

using testsupport::Png;
using testsupport::ReadPng;

// The arguments as one line, for messages.
inline std::string Joined(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& a : args) line += (line.empty() ? "" : " ") + a;
  return line;
}

inline int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

class Fbtool : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fbtool_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  Result Run(const std::vector<std::string>& args) { return RunProgram(GR_FBTOOL, args); }

  // Any built program with `args` as they are, its input empty, in the test's working folder.
  Result RunProgram(const std::string& program, const std::vector<std::string>& args) {
    const testsupport::ProgramResult run = testsupport::RunProgram(testsupport::ProgramCall(program, args));
    EXPECT_GE(run.status, 0) << program << " " << Joined(args) << " ended by signal " << -run.status;
    return {run.status < 0 ? -1 : run.status, run.out, run.err};
  }

  std::string dir_;
};

}  // namespace fbtool_test
