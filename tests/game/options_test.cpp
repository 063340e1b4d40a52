// The game's command line: the host options, the game's own --trace, and nothing else.
#include <gtest/gtest.h>

#include "game/options.h"

namespace {

// Command lines go through Parse, which puts the program name in front, as argv has it, and passes
// the strings on as the char pointers ParseGameArguments takes. The tests compare the parsed
// fields or the exact error text, where an empty error means the line was accepted. The help text
// comes straight from GameHelp.
GameArguments Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "giftrelay");
  std::vector<char*> argv;
  // Pointers are taken only after the insert above, which can move the strings and would leave
  // earlier pointers dangling.
  for (std::string& a : args) argv.push_back(a.data());
  return ParseGameArguments(static_cast<int>(argv.size()), argv.data());
}

TEST(GameOptions, TakeTheTraceBesideTheHostOptions) {
  const GameArguments a = Parse({"--headless", "--trace", "t.jsonl", "-C", "dir", "--"});
  EXPECT_EQ(a.error, "");
  EXPECT_EQ(a.options.traceFile, "t.jsonl");
  EXPECT_TRUE(a.options.host.headless);
  EXPECT_EQ(a.options.host.directory, "dir");
  EXPECT_EQ(Parse({"--trace=x.jsonl"}).options.traceFile, "x.jsonl");
  EXPECT_EQ(Parse({}).options.traceFile, "");
}

TEST(GameOptions, UsageErrors) {
  // After "--" even --trace is refused, and 17 is the first scale past the upper bound.
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--trace"}, "--trace: missing its value"},
      {{"--trace="}, "--trace: expected a file or directory name, got ''"},
      {{"--headless", "--bogus"}, "unknown option '--bogus'"},
      {{"--headless", "extra"}, "unexpected argument 'extra'"},
      {{"--", "--trace", "t.jsonl"}, "unknown option '--trace'"},
      {{"--scale", "17"}, "--scale: expected 1 to 16 times, got '17'"},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.args).error, c.error) << c.args.back();
}

TEST(GameOptions, HelpListsTheGamesOptionsAndTheHostOnes) {
  const std::string help = GameHelp();
  // rfind from position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(help.rfind("Usage: giftrelay [options]\n", 0), 0u) << help;
  for (const char* line : {"  --trace FILE             write a trace of the run to FILE\n", "  --headless ",
                           "  -C DIR ", "  -h, --help "}) {
    EXPECT_NE(help.find(line), std::string::npos) << line;
  }
}

}  // namespace
