// The shared host options: values in both spellings, what is left for the program, bad values.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/command_line/options.h"
#include "platform/command_line/quoted_field.h"

namespace platform {
namespace {

// Runs the host parser on a list of arguments as main would get them, with a program name put in
// front. The name goes in before the pointers are collected, because an insert moves the strings
// and would leave earlier pointers dangling. The strings live in this function's own copy until
// the parse is done.
ParseResult Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "prog");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return ParseHostOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(HostOptions, DefaultsWhenNothingIsGiven) {
  ParseResult r = Parse({});
  EXPECT_EQ(r.error, "");
  EXPECT_FALSE(r.options.headless);
  // Noon: 12 * 3600 seconds. As a user may ask for 12:00:00 too, startTimeGiven is what tells the
  // default from a choice.
  EXPECT_DOUBLE_EQ(r.options.startTime, 43200.0);
  EXPECT_FALSE(r.options.startTimeGiven);
  EXPECT_EQ(r.options.recordFile, "");
  // -1 stands for no limit given. It can't come from the command line, where the smallest value
  // taken is 1.
  EXPECT_EQ(r.options.maxRetraces, -1);
  EXPECT_EQ(r.options.dosMemoryKB, 640u);
  EXPECT_TRUE(r.rest.empty());
}

TEST(HostOptions, GoodArguments) {
  struct Case {
    std::vector<std::string> args;
    // Looks only at the fields its row is about, so a row stays valid when other defaults change.
    std::function<bool(const HostOptions&)> holds;
  } cases[] = {
      {{"--headless"}, [](const HostOptions& o) { return o.headless; }},
      {{"--headless", "--keys", "k.txt"}, [](const HostOptions& o) { return o.keysFile == "k.txt"; }},
      {{"--keys=k=1.txt", "--headless"}, [](const HostOptions& o) { return o.keysFile == "k=1.txt"; }},
      {{"--start-time", "23:59:59.99"},
       [](const HostOptions& o) { return o.startTime == 86399.99 && o.startTimeGiven; }},
      {{"--start-time", "12:00:00.00"}, [](const HostOptions& o) { return o.startTimeGiven; }},
      {{"--record", "run.keys"},
       [](const HostOptions& o) { return o.recordFile == "run.keys" && !o.startTimeGiven; }},
      {{"--record=a b.keys"}, [](const HostOptions& o) { return o.recordFile == "a b.keys"; }},
      {{"--start-time=7:05:09"}, [](const HostOptions& o) { return o.startTime == 25509.0; }},
      {{"--start-time", "00:00:00.00"}, [](const HostOptions& o) { return o.startTime == 0.0; }},
      {{"--screenshot", "0:a.png", "--screenshot=12:dir/b:c.png"},
       [](const HostOptions& o) {
         // Only the first colon separates the retrace from the path, so "12:dir/b:c.png" gives the
         // path "dir/b:c.png". The option may be repeated, in both spellings, and the list keeps
         // the order given. In the same way only the first '=' ends an option's name:
         // "--keys=k=1.txt" names the file "k=1.txt".
         return o.screenshots.size() == 2 && o.screenshots[0].retrace == 0 &&
                o.screenshots[0].path == "a.png" && o.screenshots[1].retrace == 12 &&
                o.screenshots[1].path == "dir/b:c.png";
       }},
      {{"--max-retraces", "1"}, [](const HostOptions& o) { return o.maxRetraces == 1; }},
      {{"--max-retraces=600"}, [](const HostOptions& o) { return o.maxRetraces == 600; }},
      {{"--scale", "16"}, [](const HostOptions& o) { return o.scale == 16; }},
      {{"--square", "--fullscreen"}, [](const HostOptions& o) { return o.square && o.fullscreen; }},
      {{"--dos-memory", "64"}, [](const HostOptions& o) { return o.dosMemoryKB == 64; }},
      {{"--xms=0"}, [](const HostOptions& o) { return o.xmsKB == 0; }},
      {{"--xms", "65535"}, [](const HostOptions& o) { return o.xmsKB == 65535; }},
      {{"-C", "some dir"}, [](const HostOptions& o) { return o.directory == "some dir"; }},
      {{"-h"}, [](const HostOptions& o) { return o.help; }},
      {{"--help"}, [](const HostOptions& o) { return o.help; }},
  };
  // Each row must leave nothing over, which shows that an option's value was taken along with its
  // name. The --keys rows carry --headless because --keys is refused without it, and one has it
  // second: the two may come in either order.
  for (const Case& c : cases) {
    ParseResult r = Parse(c.args);
    EXPECT_EQ(r.error, "") << c.args[0];
    EXPECT_TRUE(c.holds(r.options)) << c.args[0];
    EXPECT_TRUE(r.rest.empty()) << c.args[0];
  }
}

// An unknown option is passed on without guessing whether it has a value, so "x" after "--bogus"
// is just another argument. Known options are picked out from between the others, up to "--".
TEST(HostOptions, OtherArgumentsAreLeftForTheProgramInOrder) {
  ParseResult r = Parse({"--bogus", "x", "--headless", "-v", "file.pcx", "--", "--scale", "99"});
  EXPECT_EQ(r.error, "");
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.scale, 0);  // after "--": not an option
  // The "--" itself stays in the list, so that whoever reads the rest can still see where options
  // ended.
  EXPECT_EQ(r.rest, (std::vector<std::string>{"--bogus", "x", "-v", "file.pcx", "--", "--scale", "99"}));
}

TEST(HostOptions, BadArgumentsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    // The start of the message, not all of it, so a row can stop before the part that is the same
    // as in its neighbours.
    const char* error;
  } cases[] = {
      {{"--max-retraces", "x"}, "--max-retraces: expected a whole number of retraces, got 'x'"},
      {{"--max-retraces=-5"}, "--max-retraces: expected a whole number of retraces, got '-5'"},
      {{"--max-retraces", "0"}, "--max-retraces: expected 1 to "},
      {{"--max-retraces", "99999999999999999999"}, "--max-retraces: expected a whole number"},
      {{"--scale", "17"}, "--scale: expected 1 to 16 times, got '17'"},
      {{"--scale", "0"}, "--scale: expected 1 to 16"},
      {{"--dos-memory", "63"}, "--dos-memory: expected 64 to 640 KB, got '63'"},
      {{"--dos-memory", "641"}, "--dos-memory: expected 64 to 640 KB"},
      {{"--xms", "65536"}, "--xms: expected 0 to 65535 KB"},
      {{"--xms", "1e3"}, "--xms: expected a whole number of KB, got '1e3'"},
      {{"--start-time", "24:00:00"}, "--start-time: expected HH:MM:SS"},
      {{"--start-time", "12:60:00"}, "--start-time:"},
      {{"--start-time", "12:00:60"}, "--start-time:"},
      {{"--start-time", "12:00:00.5"}, "--start-time:"},
      {{"--start-time", "12:00:00.100"}, "--start-time:"},
      {{"--start-time", "12:00"}, "--start-time:"},
      {{"--start-time", "noon"}, "--start-time:"},
      {{"--screenshot", "5"}, "--screenshot: expected RETRACE:FILE.png, got '5'"},
      {{"--screenshot", "5:"}, "--screenshot: expected RETRACE:FILE.png"},
      {{"--screenshot", "x:a.png"}, "--screenshot: expected RETRACE:FILE.png"},
      {{"--screenshot", "-1:a.png"}, "--screenshot: expected RETRACE:FILE.png"},
      {{"--keys"}, "--keys: missing its value"},
      {{"--headless", "-C"}, "-C: missing its value"},
      {{"--keys="}, "--keys: expected a file or directory name, got ''"},
      {{"--record", ""}, "--record: expected a file or directory name, got ''"},
      {{"--record"}, "--record: missing its value"},
      {{"--headless=yes"}, "--headless: takes no value"},
      // A window would play without the script, as if it had not been given.
      {{"--keys", "k.txt"}, "--keys: works only with --headless"},
      {{"--keys", "k.txt", "--scale", "2"}, "--keys: works only with --headless"},
  };
  // Numbers fail in two ways with two messages: text that is no whole number, such as "1e3" or
  // "-5", and a number outside the range, such as 17 for --scale. The range rows sit one step past
  // a limit. Hundredths of a second need exactly two digits, so both ".5" and ".100" are refused.
  for (const Case& c : cases) {
    ParseResult r = Parse(c.args);
    EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << c.args[0] << ": got '" << r.error << "'";
  }
}

// However long or strange the field, the message stays one short line a terminal shows as it is.
TEST(QuotedField, QuotesAtMostSixtyCharactersWithControlBytesEscaped) {
  // The longest field shown whole. One more character brings the dots and the length in bytes.
  const std::string sixty(60, 'a');
  const struct {
    // A std::string and not a plain literal because one row holds a zero byte; its length of 7 is
    // passed along, or the text would end there.
    std::string field;
    std::string quoted;
  } cases[] = {
      {"", "''"},
      {"Esc", "'Esc'"},
      {sixty, "'" + sixty + "'"},
      {sixty + "b", "'" + sixty + "...' (61 bytes)"},
      {std::string(200000, 'k'), "'" + std::string(60, 'k') + "...' (200000 bytes)"},
      {"a\nb\tc\rd", "'a\\nb\\tc\\rd'"},
      {std::string("\x1b[2J\x7f\0z", 7), "'\\x1B[2J\\x7F\\x00z'"},
      {"back\\slash", "'back\\\\slash'"},
      // A character of several bytes counts as one and is never cut in two.
      {std::string(59, 'a') + "\xc3\xa4\xc3\xa4", "'" + std::string(59, 'a') + "\xc3\xa4...' (63 bytes)"},
      {std::string(100000, '\x80'), "'" + std::string(240, '\x80') + "...' (100000 bytes)"},
  };
  // The cut counts characters but the note counts bytes: 59 letters and two two-byte characters
  // are 61 characters in 63 bytes, and 60 characters are shown. Bytes that form no valid character
  // are limited too: the run of 0x80 stops at 240 bytes, four for each of 60 characters.
  for (const auto& c : cases) EXPECT_EQ(QuotedField(c.field), c.quoted) << c.field.substr(0, 20);
  // The longest escape seen here is four characters per byte, so 60 of them give 240, and the
  // quotes, the dots and the length note bring it to 258.
  EXPECT_LT(QuotedField(std::string(5000, '\x01')).size(), 300u);
}

TEST(HostOptions, ABadValueIsQuotedShort) {
  // All digits, yet far too long for any number type, so the message says it is no whole number
  // and doesn't name the range.
  const std::string huge(200000, '9');
  const ParseResult r = Parse({"--scale", huge});
  EXPECT_EQ(r.error,
            "--scale: expected a whole number of times, got '" + huge.substr(0, 60) + "...' (200000 bytes)");
  EXPECT_EQ(UnexpectedArgument({"\x1b[31mred"}), "unexpected argument '\\x1B[31mred'");
  // The dashes are part of the quoted field: "--" and 58 digits make the 60 characters shown, and
  // the length is 200000 + 2.
  EXPECT_EQ(UnexpectedArgument({"--" + huge}),
            "unknown option '--" + huge.substr(0, 58) + "...' (200002 bytes)");
}

TEST(HostOptions, HelpMentionsEveryOption) {
  std::string help = HostOptionsHelp();
  // The names are written out here and not read from the option table, so a new host option is
  // checked only once it is added to this list.
  for (const char* name :
       {"--headless", "--keys", "--start-time", "--record FILE", "--screenshot", "--max-retraces", "--scale",
        "--square", "--fullscreen", "--dos-memory", "--xms", "-C DIR", "--help"}) {
    EXPECT_NE(help.find(name), std::string::npos) << name;
  }
}

// A program's own options join the host's table: parsed, checked and listed the same way.
class ProgramOptions : public ::testing::Test {
 protected:
  // Does what Parse does, but hands the program's table to ParseOptions as well, so the host
  // options and the program's are read in one pass.
  ParseResult ParseWith(std::vector<std::string> args) {
    args.insert(args.begin(), "prog");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return ParseOptions(static_cast<int>(argv.size()), argv.data(), Table());
  }
  // A row is the name, the word for its value, the help text and the setter. An empty value word
  // makes an option that takes none. The setters hold pointers to the fixture's members, so a
  // table must not outlive the fixture.
  OptionTable Table() {
    return {{"--trace", "FILE", "write a trace", SetsName(&trace)},
            {"--fast", "", "go fast", SetsFlag(&fast)}};
  }
  // Filled in by the setters. GoogleTest makes a new fixture for each test, but two ParseWith
  // calls in one test write to the same members.
  std::string trace;
  bool fast = false;
};

TEST_F(ProgramOptions, AreSetBesideTheHostOptions) {
  // Options of both kinds are mixed on purpose: neither ends the other's parsing, and only "left"
  // is nobody's.
  ParseResult r = ParseWith({"--trace", "t.txt", "--headless", "--fast", "left"});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(trace, "t.txt");
  EXPECT_TRUE(fast);
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.rest, std::vector<std::string>{"left"});
  ParseWith({"--trace=a=b.txt"});
  EXPECT_EQ(trace, "a=b.txt");
}

TEST_F(ProgramOptions, BadUsesSayWhatIsWrongInTheHostOptionsWords) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--trace"}, "--trace: missing its value"},
      {{"--trace="}, "--trace: expected a file or directory name, got ''"},
      {{"--trace", ""}, "--trace: expected a file or directory name, got ''"},
      {{"--fast=yes"}, "--fast: takes no value"},
  };
  // Compared whole, unlike the host options' rows, because these messages are short enough to
  // spell out.
  for (const auto& c : cases) EXPECT_EQ(ParseWith(c.args).error, c.error) << c.args[0];
}

// A program's options are known only to the call that is given their table. Without it "--trace",
// its value and "--fast" come back as ordinary leftovers, and the host's help doesn't list them.
TEST_F(ProgramOptions, AreNoHostOptions) {
  ParseResult r = Parse({"--trace", "t.txt", "--fast"});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.rest, (std::vector<std::string>{"--trace", "t.txt", "--fast"}));
  EXPECT_EQ(HostOptionsHelp().find("--trace"), std::string::npos);
}

TEST_F(ProgramOptions, HelpListsThemAfterTheHostOptionsAndBeforeHelp) {
  const std::string help = OptionsHelp(Table());
  // The strings searched for include the two leading blanks, the padding and the newline, so they
  // also fix the column where the help texts start. The local trace and fast are positions in the
  // text and hide the fixture's members of the same names.
  const size_t xms = help.find("  --xms KB "),
               trace = help.find("  --trace FILE             write a trace\n"),
               fast = help.find("  --fast                   go fast\n"), self = help.find("  -h, --help ");
  // npos is the largest size_t, so a missing entry would pass as the right-hand side of a "less
  // than". These two are therefore checked before the order is.
  ASSERT_NE(trace, std::string::npos) << help;
  ASSERT_NE(fast, std::string::npos) << help;
  EXPECT_LT(xms, trace);
  EXPECT_LT(trace, fast);
  EXPECT_LT(fast, self);
}

// Only the first leftover is named, and a leading dash decides between "option" and "argument"; a
// lone "-" counts as an argument. A "--" is passed over, but what follows it is still too much for
// a program that takes nothing.
TEST(UnexpectedArgument, NamesTheFirstArgumentAProgramWithoutArgumentsCannotTake) {
  const struct {
    std::vector<std::string> rest;
    const char* error;
  } cases[] = {
      {{}, ""},
      {{"--"}, ""},
      {{"--bogus", "x"}, "unknown option '--bogus'"},
      {{"-v"}, "unknown option '-v'"},
      {{"x", "--bogus"}, "unexpected argument 'x'"},
      {{"--", "--headless"}, "unknown option '--headless'"},
      {{"-"}, "unexpected argument '-'"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UnexpectedArgument(c.rest), c.error) << testing::PrintToString(c.rest);
}

// What the front door leaves to a program, by the kind of arguments it takes.
TEST(CommandLine, LeavesEachKindOfProgramItsOwnArguments) {
  const struct {
    // With kNone any leftover is an error. With kPlain names are accepted but an unknown option is
    // not, and a "--" is removed after letting a name like "-x.fnt" through. With kCommand the
    // leftovers go to the command as they are, "--loop" included, for it to judge.
    ProgramArguments kind;
    std::vector<std::string> args;
    std::vector<std::string> rest;
    std::string error;
  } cases[] = {
      {ProgramArguments::kNone, {"--headless"}, {}, ""},
      {ProgramArguments::kNone, {"x"}, {"x"}, "unexpected argument 'x'"},
      {ProgramArguments::kPlain, {"font.fnt", "--headless"}, {"font.fnt"}, ""},
      {ProgramArguments::kPlain, {"font.fnt", "-x"}, {"font.fnt", "-x"}, "unknown option '-x'"},
      {ProgramArguments::kPlain, {"--", "-x.fnt"}, {"-x.fnt"}, ""},
      {ProgramArguments::kCommand, {"play", "--loop", "a.fli"}, {"play", "--loop", "a.fli"}, ""},
      {ProgramArguments::kCommand, {"--version", "play"}, {"play"}, "--version: unexpected argument 'play'"},
      {ProgramArguments::kPlain, {"--version", "--version"}, {}, ""},
  };
  // --version puts up with being repeated but not with another argument, even for a program that
  // takes commands.
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "prog");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    ProgramCommandLine program;
    program.name = "prog";
    program.arguments = c.kind;
    const ParseResult r = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), program);
    EXPECT_EQ(r.error, c.error) << c.args.back();
    // After an error the leftovers have no meaning for a caller, so they are compared only in the
    // rows that parse.
    if (c.error.empty()) { EXPECT_EQ(r.rest, c.rest) << c.args.back(); }
  }
}

// A program says which host options it takes: the others are unknown to it and missing from
// its help and manual page; its own options, --help and --version stay.
TEST(CommandLine, AProgramTakesOnlyTheHostOptionsItNames) {
  bool own = false;
  struct Case {
    const char* what;
    // An empty optional means every host option, and an optional holding an empty list means none,
    // so the two must not be confused.
    HostOptionNames taken;
    std::vector<std::string> args;
    std::string error;
  };
  // Named so that the rows can say "no options": writing {} in its place would make an empty
  // optional, which takes every one.
  const std::vector<std::string> none;
  const Case cases[] = {
      {"every one, untold", std::nullopt, {"--headless", "--scale", "2", "-C", "d", "--own"}, ""},
      {"none", none, {"--own"}, ""},
      {"none", none, {"--headless"}, "unknown option '--headless'"},
      {"none", none, {"--scale", "2"}, "unknown option '--scale'"},
      {"none", none, {"--fullscreen", "--own"}, "unknown option '--fullscreen'"},
      {"none", none, {"-C", "d"}, "unknown option '-C'"},
      {"none", none, {"--keys=k.txt"}, "unknown option '--keys=k.txt'"},
      {"-C only", std::vector<std::string>{"-C"}, {"-C", "d", "--own"}, ""},
      {"-C only", std::vector<std::string>{"-C"}, {"-C", "d", "--square"}, "unknown option '--square'"},
  };
  // A refused option is unknown in the same words as a misspelled one. With "=" the whole argument
  // is quoted, "--keys=k.txt"; with a separate value only the name is, as the parser can't know
  // that "2" belongs to "--scale".
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.args.front());
    ProgramCommandLine program;
    program.name = "prog";
    program.options = {{"--own", "", "the program's own", SetsFlag(&own)}};
    program.hostOptions = c.taken;
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "prog");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    const ParseResult r = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), program);
    EXPECT_EQ(r.error, c.error);
    if (c.error.empty()) { EXPECT_TRUE(r.rest.empty()); }
    // What the help and the manual page list is what the parser takes.
    const std::string help = ProgramHelp(program), page = ManPageSections(program);
    const struct {
      const char* name;
      // Manual page source: .B sets a line in bold, .BI changes between bold and italic so that
      // the value's word stands out, and \- prints a real minus sign. The quotes keep the blank
      // before the value.
      const char* inPage;  // its line in the manual page
    } hosts[] = {
        {"--headless", ".B \\-\\-headless\n"},     {"--scale", ".BI \\-\\-scale \" N\"\n"},
        {"--fullscreen", ".B \\-\\-fullscreen\n"}, {"-C", ".BI \\-C \" DIR\"\n"},
        {"--keys", ".BI \\-\\-keys \" FILE\"\n"},  {"--square", ".B \\-\\-square\n"},
    };
    for (const auto& host : hosts) {
      // Worked out from the row's own list and not from the parser, so that help and page are held
      // to what the program asked for.
      const bool takes = !c.taken || std::find(c.taken->begin(), c.taken->end(), host.name) != c.taken->end();
      // The blanks around the name tie the match to the start of an entry, so a mention of the
      // option inside another one's help text is less likely to count.
      EXPECT_EQ(help.find("  " + std::string(host.name) + " ") != std::string::npos, takes)
          << host.name << "\n"
          << help;
      EXPECT_EQ(page.find(host.inPage) != std::string::npos, takes) << host.name << "\n" << page;
    }
    // These three are outside the choice of host options, so they must be listed even by a program
    // that takes none.
    for (const char* always : {"  --own ", "  -h, --help ", "  --version "})
      EXPECT_NE(help.find(always), std::string::npos) << always << "\n" << help;
  }
}

TEST(CommandLine, HelpIsTheUsageLineTheProgramsLinesAndEveryOption) {
  ProgramCommandLine program;
  program.name = "prog";
  program.usage = "[options] FILE";
  program.about = "Does one thing.\n";
  program.helpBeforeOptions = "Commands:\n  one\n\n";
  program.helpAfterOptions = "Keys:\n";
  const std::string help = ProgramHelp(program);
  // A prefix test that fixes the whole opening at once: usage line, the about text, an empty line,
  // the program's own lines, and only then the options.
  EXPECT_EQ(help.rfind("Usage: prog [options] FILE\nDoes one thing.\n\nCommands:\n  one\n\nOptions:\n", 0),
            0u)
      << help;
  const size_t self = help.find("  -h, --help "), version = help.find("  --version "),
               keys = help.find("\nKeys:\n");
  ASSERT_NE(version, std::string::npos) << help;
  EXPECT_LT(self, version);
  EXPECT_LT(version, keys);
  // The last 7 characters, "Keys:" with a newline on both sides: helpAfterOptions ends the help,
  // after an empty line, and nothing is added behind it.
  EXPECT_EQ(help.substr(help.size() - 7), "\nKeys:\n");
}

}  // namespace
}  // namespace platform
