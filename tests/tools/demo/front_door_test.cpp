// Every program built here reads its command line through the same front door: a bad argument,
// --version and --help look the same in each, apart from the program's name.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/fbtool/fbtool_run.h"

namespace fbtool_test {
namespace {

using FrontDoor = Fbtool;

TEST_F(FrontDoor, EveryProgramAnswersAlike) {
  const struct {
    const char* name;
    const char* path;
    bool hostOptions;  // it takes the options of the machine it runs on; the server runs none
  } programs[] = {{"giftrelay", GR_GIFTRELAY, true},
                  {"fbtool", GR_FBTOOL, true},
                  {"fade-demo", GR_FADE_DEMO, true},
                  {"giftrelay-server", GR_SERVER, false}};
  for (const auto& p : programs) {
    SCOPED_TRACE(p.name);
    const std::string name = p.name, tryHelp = "Try '" + name + " --help'.\n";
    const struct {
      std::vector<std::string> args;
      int status;
      std::string out, err;  // the whole of each stream; out "*": checked below
    } cases[] = {
        {{"--bogus"}, 2, "", name + ": unknown option '--bogus'\n" + tryHelp},
        {{"--headless", "--scale", "0"},
         2,
         "",
         name +
             (p.hostOptions ? ": --scale: expected 1 to 16 times, got '0'\n"
                            : ": unknown option '--headless'\n") +
             tryHelp},
        {{"--help=yes"}, 2, "", name + ": --help: takes no value\n" + tryHelp},
        {{"--version"}, 0, name + " " GR_VERSION "\n", ""},
        {{"--version", "extra"}, 2, "", name + ": --version: unexpected argument 'extra'\n" + tryHelp},
        {{"--headless", "--version"},
         2,
         "",
         name + ": --version: unexpected argument '--headless'\n" + tryHelp},
        {{"--help"}, 0, "*", ""},
    };
    for (const auto& c : cases) {
      const Result r = RunProgram(p.path, c.args);
      EXPECT_EQ(r.status, c.status) << Joined(c.args);
      EXPECT_EQ(r.err, c.err) << Joined(c.args);
      if (c.out != "*") { EXPECT_EQ(r.out, c.out) << Joined(c.args); }
    }
    const std::string help = RunProgram(p.path, {"--help"}).out;
    EXPECT_EQ(help.rfind("Usage: " + name + " [options]", 0), 0u) << help;
    for (const char* row : {"  -h, --help ", "  --version "})
      EXPECT_NE(help.find(row), std::string::npos) << row;
    EXPECT_EQ(help.find("  --headless ") != std::string::npos, p.hostOptions) << help;
  }
}

// The lines of a manual page's section, up to the next section.
std::vector<std::string> Section(const std::string& page, const std::string& heading) {
  std::vector<std::string> lines;
  std::istringstream in(page);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH", 0) == 0) {
      // Each heading sets the flag afresh, so a section ends at the next one. The comparison is
      // exact: a heading that is quoted in the page must be passed with its quotes.
      inside = line == ".SH " + heading;
      continue;
    }
    if (inside) lines.push_back(line);
  }
  return lines;
}

// A tagged paragraph's tag as --help spells it: "\-\-keys " FILE"" is "--keys FILE".
std::string Tag(const std::string& line) {
  std::string tag;
  // Starts after the macro name; if the line has no space, npos + 1 wraps to 0 and the whole line
  // is read. Quotes go, and so do leading and doubled spaces: in the example above, the space
  // inside the quotes is kept and the one before FILE is dropped.
  for (size_t i = line.find(' ') + 1; i < line.size(); ++i) {
    if (line.compare(i, 2, "\\-") == 0) {
      tag += '-';
      ++i;
    } else if (line[i] != '"' && !(line[i] == ' ' && (tag.empty() || tag.back() == ' '))) {
      tag += line[i];
    }
  }
  // Arguments set apart by spaces can leave one before a comma: "-h , --help" becomes "-h,
  // --help".
  for (size_t at; (at = tag.find(" ,")) != std::string::npos;) tag.erase(at, 1);
  return tag;
}

// The manual pages, written from the option tables at build time, list exactly the options
// --help lists, and every exit status.
TEST_F(FrontDoor, ManPagesListTheOptionsHelpLists) {
  const struct {
    const char* path;
    const char* page;
    std::vector<std::string> statuses;
    std::vector<std::string> needed;  // options its page lists, beside --help and --version
  } programs[] = {{GR_GIFTRELAY,
                   "giftrelay.6",
                   {"0", "1", "2", "3", "4", "5"},
                   {"--start-time HH:MM:SS.hh", "--dos-memory KB", "--xms KB"}},
                  {GR_FBTOOL,
                   "fbtool.1",
                   {"0", "1", "2", "3"},
                   {"--start-time HH:MM:SS.hh", "--dos-memory KB", "--xms KB"}},
                  {GR_SERVER, "giftrelay-server.8", {"0", "1", "2"}, {"--listen ADDR:PORT", "--db URL"}}};
  for (const auto& p : programs) {
    SCOPED_TRACE(p.page);
    const std::string page = Slurp(std::string(GR_BINARY_DIR) + "/man/" + p.page);
    ASSERT_NE(page, "");
    const std::string help = RunProgram(p.path, {"--help"}).out;
    const std::string options = help.substr(help.find("\nOptions:\n"));
    size_t helpRows = 0;
    for (size_t at = 0; (at = options.find("\n  -", at)) != std::string::npos; ++at) ++helpRows;

    std::vector<std::string> tags;
    const std::vector<std::string> lines = Section(page, "OPTIONS");
    for (size_t i = 0; i + 1 < lines.size(); ++i)
      if (lines[i] == ".TP") tags.push_back(Tag(lines[i + 1]));
    EXPECT_EQ(tags.size(), helpRows) << help;
    for (const std::string& tag : tags) EXPECT_NE(options.find("\n  " + tag + " "), std::string::npos) << tag;
    std::vector<std::string> wanted = {"--help", "--version"};
    wanted.insert(wanted.end(), p.needed.begin(), p.needed.end());
    for (const std::string& needed : wanted)
      EXPECT_NE(std::find_if(tags.begin(), tags.end(),
                             [&](const std::string& t) { return t.find(needed) != std::string::npos; }),
                tags.end())
          << needed;

    std::vector<std::string> statuses;
    const std::vector<std::string> exits = Section(page, "\"EXIT STATUS\"");
    for (size_t i = 0; i + 1 < exits.size(); ++i)
      if (exits[i] == ".TP") statuses.push_back(exits[i + 1].substr(3));
    EXPECT_EQ(statuses, p.statuses);
  }
}

// The manual page without its markup: font changes, escapes and the line breaks of the source
// gone, so that a phrase is found however the page sets it.
std::string PlainText(const std::string& page) {
  std::string plain;
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".", 0) == 0) {
      const size_t space = line.find(' ');
      if (space == std::string::npos) continue;
      line = line.substr(space + 1);
    }
    for (size_t at; (at = line.find("\\-")) != std::string::npos;) line.replace(at, 2, "-");
    std::erase(line, '"');
    plain += line + " ";
  }
  std::string single;
  for (char c : plain)
    if (c != ' ' || single.empty() || single.back() != ' ') single += c;
  return single;
}

// What --help tells beyond the options, the manual page tells too: each fbtool command, and the
// game's keys in the window, on a pad and in a replay, and what status 2 covers.
TEST_F(FrontDoor, ManPagesTellWhatHelpTells) {
  const std::string fbtoolHelp = RunProgram(GR_FBTOOL, {"--help"}).out;
  const std::string fbtoolPage = PlainText(Slurp(std::string(GR_BINARY_DIR) + "/man/fbtool.1"));
  std::istringstream commands(fbtoolHelp.substr(0, fbtoolHelp.find("\nOptions:\n")));
  int listed = 0;
  bool inside = false;
  for (std::string line; std::getline(commands, line);) {
    if (line == "Commands:") inside = true;
    if (!inside || line.rfind("  ", 0) != 0) continue;
    std::istringstream words(line);
    std::string command, argument;
    words >> command >> argument;
    ++listed;
    EXPECT_NE(fbtoolPage.find(command + " " + argument), std::string::npos) << "fbtool(1) lacks: " << line;
  }
  EXPECT_GE(listed, 8) << fbtoolHelp;
  EXPECT_NE(fbtoolPage.find("info FILE.fli"), std::string::npos) << "fbtool(1) tells info of PCX files only";

  const std::string gameHelp = RunProgram(GR_GIFTRELAY, {"--help"}).out;
  const std::string gamePage = PlainText(Slurp(std::string(GR_BINARY_DIR) + "/man/giftrelay.6"));
  for (const char* told :
       {"F12", "Alt+Enter", "Space pauses", "1 2 4 8", "Start", "Back", "enkka.rec", "--replay-record"}) {
    ASSERT_NE(gameHelp.find(told), std::string::npos) << "--help no longer tells " << told;
    EXPECT_NE(gamePage.find(told), std::string::npos) << "giftrelay(6) lacks: " << told;
  }
  const std::string usage = gamePage.substr(gamePage.find("EXIT STATUS"));
  for (const char* refused : {"unknown version", "#replay= link"})
    EXPECT_NE(usage.find(refused), std::string::npos) << "status 2 leaves out: " << refused;
}

}  // namespace
}  // namespace fbtool_test
