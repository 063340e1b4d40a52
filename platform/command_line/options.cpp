// The command line every program shares, read through one table of options.
#include "platform/command_line/options.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/command_line/quoted_field.h"
#include "platform/run/replay_limits.h"

namespace platform {
namespace {

// Digits only, no sign, and small enough to be sure of: anything else is not a count.
bool ParseWhole(const std::string& text, int64_t* value) {
  // With at most 15 digits the largest value is 999,999,999,999,999, so the sum below cannot
  // overflow an int64_t. Leading zeros count towards the 15.
  if (text.empty() || text.size() > 15) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

// Bounds the number of digits, not the value: "07" passes with 2 to 2 and gives 7, while "7" is
// refused. The callers ask for at most two digits, so the cast to int loses nothing.
bool ParseDigits(const std::string& text, size_t minDigits, size_t maxDigits, int* value) {
  if (text.size() < minDigits || text.size() > maxDigits) return false;
  int64_t v = 0;
  if (!ParseWhole(text, &v)) return false;
  *value = static_cast<int>(v);
  return true;
}

std::string Quoted(const std::string& text) { return QuotedField(text); }

// A whole number of `unit` within lo..hi.
template <typename T>
std::function<std::string(const std::string&)> SetsNumber(T* target, const char* unit, int64_t lo,
                                                          int64_t hi) {
  // The setter keeps copies of the pointer and the bounds, so it may outlive this call but not the
  // object `target` points into. It returns "" for success and otherwise the complaint, leaving
  // the target as it was.
  return [=](const std::string& value) -> std::string {
    int64_t v = 0;
    if (!ParseWhole(value, &v))
      return std::string("expected a whole number of ") + unit + ", got " + Quoted(value);
    // The range is tested on the 64-bit value, before the cast, so a number too large for T is
    // refused instead of wrapped. With 1 to 16, "17" ends here and "16" is stored.
    if (v < lo || v > hi) {
      return "expected " + std::to_string(lo) + " to " + std::to_string(hi) + " " + unit + ", got " +
             Quoted(value);
    }
    *target = static_cast<T>(v);
    return "";
  };
}

std::string SetStartTime(HostOptions* o, const std::string& value) {
  if (ParseTimeOfDay(value, &o->startTime)) {
    // Kept apart from the time itself, since 00:00:00 is a valid start time and its value of 0
    // could not tell whether one was given.
    o->startTimeGiven = true;
    return "";
  }
  return "expected HH:MM:SS or HH:MM:SS.hh from 00:00:00 to 23:59:59.99, got " + Quoted(value);
}

std::string AddScreenshot(HostOptions* o, const std::string& value) {
  // The first colon splits the value, so the file name may hold more of them: "120:a:b.png" means
  // retrace 120 and the file "a:b.png". With nothing before the colon ParseWhole refuses the empty
  // text.
  const size_t colon = value.find(':');
  int64_t retrace = 0;
  if (colon == std::string::npos || colon + 1 == value.size() ||
      !ParseWhole(value.substr(0, colon), &retrace)) {
    return "expected RETRACE:FILE.png, got " + Quoted(value);
  }
  if (retrace > kMostRetraces) {
    return "retrace " + std::to_string(retrace) + " is past the longest run, a day of game time (" +
           std::to_string(kMostRetraces) + " retraces)";
  }
  // Appends where the other setters overwrite: a repeated --screenshot adds a picture, while a
  // repeated --scale keeps its last number.
  o->screenshots.push_back({retrace, value.substr(colon + 1)});
  return "";
}

// The host options, in the order --help lists them; --help and --version come after the program's own.
OptionTable HostOptionTable(HostOptions* o) {
  // The second field does more than name the value in the help: ParseOptions takes an empty one to
  // mean a flag, which refuses a value, and any other text to mean that a value is required. The
  // setters point into `*o`, which must outlive the table.
  return {
      {"--headless", "", "run without a window, on the virtual clock", SetsFlag(&o->headless)},
      {"--keys", "FILE", "headless: typed keys from FILE, one 'RETRACE KEY' a line", SetsName(&o->keysFile)},
      {"--start-time", "HH:MM:SS.hh", "time of day at start (headless default 12:00:00.00, or the script's)",
       [o](const std::string& v) { return SetStartTime(o, v); }},
      {"--record", "FILE", "write the keys typed to FILE as a key script, to replay with --keys",
       SetsName(&o->recordFile)},
      {"--screenshot", "N:FILE.png", "write what is shown at retrace N (repeatable)",
       [o](const std::string& v) { return AddScreenshot(o, v); }},
      {"--max-retraces", "N", "end the run at retrace N (exit status 3)",
       SetsNumber(&o->maxRetraces, "retraces", 1, kMostRetraces)},
      {"--scale", "N", "window: N times the 320x200 picture (1 to 16)",
       SetsNumber(&o->scale, "times", 1, 16)},
      {"--square", "", "window: square pixels instead of the 4:3 picture", SetsFlag(&o->square)},
      {"--fullscreen", "", "window: start on the whole desktop (Alt+Enter toggles)",
       SetsFlag(&o->fullscreen)},
      {"--dos-memory", "KB", "conventional memory, 64 to 640 (default 640)",
       SetsNumber(&o->dosMemoryKB, "KB", 64, 640)},
      {"--xms", "KB", "extended memory, 0 to 65535 (default 16384)", SetsNumber(&o->xmsKB, "KB", 0, 65535)},
      {"-C", "DIR", "change to DIR first", SetsName(&o->directory)},
  };
}

OptionTable WholeTable(HostOptions* host, const OptionTable& programOptions, const HostOptionNames& taken) {
  OptionTable all;
  for (Option& o : HostOptionTable(host)) {
    // With no list given every host option is taken; with a list, even an empty one, just those
    // named in it. An option left out here is unknown to the parser and missing from the help and
    // the man page alike.
    if (!taken || std::find(taken->begin(), taken->end(), o.name) != taken->end())
      all.push_back(std::move(o));
  }
  // FindOption returns the first match, so this order decides a clash: a host option that was
  // taken hides a program's option of the same name, and a program's own --help would hide the one
  // added below.
  all.insert(all.end(), programOptions.begin(), programOptions.end());
  all.push_back({"--help", "", "show this help", SetsFlag(&host->help), "-h"});
  all.push_back({"--version", "", "show the version", SetsFlag(&host->version)});
  return all;
}

// Names match whole, without abbreviations. The result points into `table`, or is null when
// nothing matches. The alias is compared only when there is one, or an empty argument would match
// the first option without an alias.
const Option* FindOption(const OptionTable& table, const std::string& name) {
  for (const Option& o : table)
    if (name == o.name || (!o.alias.empty() && name == o.alias)) return &o;
  return nullptr;
}

}  // namespace

std::function<std::string(const std::string&)> SetsFlag(bool* target) {
  return [target](const std::string&) {
    *target = true;
    return std::string();
  };
}

std::function<std::string(const std::string&)> SetsName(std::string* target) {
  return [target](const std::string& value) {
    // An empty name is refused because elsewhere it means "not given": ParseOptions tests
    // keysFile.empty() that way, so "--keys=" would otherwise pass without effect.
    if (value.empty()) return std::string("expected a file or directory name, got ''");
    *target = value;
    return std::string();
  };
}

bool ParseTimeOfDay(const std::string& text, double* seconds) {
  // H or HH, then :MM:SS, then optionally .hh (exactly two digits, so ".5" cannot be misread).
  size_t first = text.find(':');
  // The length test comes before text[first + 3] is read and also covers the substr calls below.
  // "9:05:07" has its colon at 1 and needs at least 7 characters, which it just has.
  if (first == std::string::npos || text.size() < first + 6 || text[first + 3] != ':') return false;
  int h = 0, m = 0, s = 0, hundredths = 0;
  if (!ParseDigits(text.substr(0, first), 1, 2, &h)) return false;
  if (!ParseDigits(text.substr(first + 1, 2), 2, 2, &m)) return false;
  if (!ParseDigits(text.substr(first + 4, 2), 2, 2, &s)) return false;
  std::string tail = text.substr(first + 6);
  if (!tail.empty()) {
    if (tail[0] != '.' || !ParseDigits(tail.substr(1), 2, 2, &hundredths)) return false;
  }
  // The parts are checked one by one before anything is stored. "9:05:07.25" then gives 32400 +
  // 300 + 7 + 0.25 = 32707.25 seconds; on failure `seconds` keeps its old value.
  if (h > 23 || m > 59 || s > 59) return false;
  *seconds = h * 3600.0 + m * 60.0 + s + hundredths / 100.0;
  return true;
}

ParseResult ParseOptions(int argc, char** argv, const OptionTable& programOptions,
                         const HostOptionNames& hostOptions) {
  ParseResult result;
  // The setters in the table write straight into result.options, so `result` has to exist first
  // and stay in place while the loop runs.
  const OptionTable table = WholeTable(&result.options, programOptions, hostOptions);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      // The program's own parser sees the "--" too, so that what follows stays plain arguments.
      for (; i < argc; ++i) result.rest.push_back(argv[i]);
      break;
    }
    std::string name = arg, value;
    bool inlineValue = false;
    const size_t eq = arg.find('=');
    // Only names with two dashes are split, at their first "=", so a value may contain further
    // ones. "-C=games" is looked up whole, matches nothing and lands in `rest`.
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    const Option* option = FindOption(table, name);
    if (option == nullptr) {
      // Not yet an error: the argument is kept whole, with any "=value", and the caller decides
      // whether it is a plain argument, part of a command or an unknown option.
      result.rest.push_back(arg);
      continue;
    }
    // The separate inlineValue is needed because "--headless=" leaves `value` empty, yet must be
    // refused like "--headless=1".
    if (option->value.empty() && inlineValue) {
      result.error = name + ": takes no value";
      return result;
    }
    if (!option->value.empty() && !inlineValue) {
      if (i + 1 >= argc) {
        result.error = name + ": missing its value";
        return result;
      }
      // The next argument is taken whatever it looks like, so "--record --headless" records to a
      // file named "--headless". The increment keeps the loop from reading it again as an option.
      value = argv[++i];
    }
    const std::string problem = option->set(value);
    if (!problem.empty()) {
      result.error = name + ": " + problem;
      return result;
    }
  }
  // A key script drives only the headless machine; a window would ignore it without a word.
  if (!result.options.keysFile.empty() && !result.options.headless)
    result.error = "--keys: works only with --headless";
  // A screenshot the run ends before would only be found missing at its end.
  for (const Screenshot& shot : result.options.screenshots) {
    // These checks wait until the whole line is read, so the order of the options does not matter.
    // Of several complaints the first one stays. With --max-retraces 200 a screenshot at 200 is
    // accepted and one at 201 refused; a negative limit skips the test.
    if (result.error.empty() && result.options.maxRetraces >= 0 && shot.retrace > result.options.maxRetraces)
      result.error = "--screenshot: retrace " + std::to_string(shot.retrace) + " is past --max-retraces " +
                     std::to_string(result.options.maxRetraces) + ", where the run ends";
  }
  return result;
}

ParseResult ParseHostOptions(int argc, char** argv) { return ParseOptions(argc, argv, {}); }

std::string OptionsHelp(const OptionTable& programOptions, const HostOptionNames& hostOptions) {
  // Only gives the setters something to point at; none is called while the help is built.
  HostOptions unused;
  std::string help = "Options:\n";
  for (const Option& o : WholeTable(&unused, programOptions, hostOptions)) {
    std::string left = (o.alias.empty() ? "" : o.alias + ", ") + o.name;
    if (!o.value.empty()) left += " " + o.value;
    // Pads to 25 characters, but leaves at least one space after a longer entry: 15 characters are
    // filled up to 25, while 30 become 31 and push their help text to the right.
    left.resize(std::max<size_t>(left.size() + 1, 25), ' ');
    help += "  " + left + o.help + "\n";
  }
  return help + "Options take their value as '--opt value' or '--opt=value'; '--' ends the options.\n";
}

std::string HostOptionsHelp() { return OptionsHelp({}); }

std::string UnexpectedArgument(const std::vector<std::string>& rest) {
  for (const std::string& arg : rest) {
    if (arg == "--") continue;
    // A lone "-" has size 1 and so counts as an argument, not an option. Just the first offender
    // is named.
    return (arg.size() > 1 && arg[0] == '-' ? "unknown option " : "unexpected argument ") + QuotedField(arg);
  }
  return "";
}

ParseResult ParseCommandLine(int argc, char** argv, const ProgramCommandLine& program) {
  ParseResult result = ParseOptions(argc, argv, program.options, program.hostOptions);
  // An error in the options comes before --version, the leftover arguments and the program's own
  // check.
  if (!result.error.empty()) return result;
  if (result.options.version) {
    // The version goes alone, so that nothing else on the line is silently left undone.
    for (int i = 1; i < argc; ++i) {
      if (std::string(argv[i]) != "--version") {
        result.error = "--version: unexpected argument " + QuotedField(argv[i]);
        return result;
      }
    }
    return result;
  }
  std::vector<std::string>& rest = result.rest;
  switch (program.arguments) {
    case ProgramArguments::kNone: result.error = UnexpectedArgument(rest); break;
    case ProgramArguments::kPlain:
      // Only a leading "--" is dropped, which leaves "-- -x" as the plain argument "-x". One that
      // follows a plain argument stays in `rest`; the scan below stops there, so dashes after it
      // are not taken for options.
      if (!rest.empty() && rest.front() == "--") {
        rest.erase(rest.begin());
      } else {
        for (const std::string& arg : rest) {
          if (arg == "--") break;
          if (arg.size() > 1 && arg[0] == '-') {
            result.error = "unknown option " + QuotedField(arg);
            break;
          }
        }
      }
      break;
    // The leftovers pass through untouched, "--" included, for the program's own parser to judge.
    case ProgramArguments::kCommand: break;
  }
  // Runs last, so the program's check can rely on options and arguments that have passed the tests
  // above.
  if (result.error.empty() && program.check) result.error = program.check(result);
  return result;
}

std::string ProgramHelp(const ProgramCommandLine& program) {
  std::string help = "Usage: " + program.name + " " + program.usage + "\n" + program.about + "\n" +
                     program.helpBeforeOptions + OptionsHelp(program.options, program.hostOptions);
  if (!program.helpAfterOptions.empty()) help += "\n" + program.helpAfterOptions;
  return help;
}

namespace {

// Text as roff shows it: a backslash and a minus stand for themselves, and no line starts
// with a control character.
std::string Roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  // The \& prints nothing, but a dot or quote after it no longer stands first on the line, where
  // roff would read it as a request.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

}  // namespace

std::string ManPageSections(const ProgramCommandLine& program) {
  HostOptions unused;
  std::string page = ".SH OPTIONS\n";
  for (const Option& o : WholeTable(&unused, program.options, program.hostOptions)) {
    // The quoted comma is an argument of its own because .BR and .BI switch fonts with each
    // argument: the alias comes out bold, the comma in the second font and the name bold again.
    const std::string names = (o.alias.empty() ? "" : Roff(o.alias) + " \", \" ") + Roff(o.name);
    page += ".TP\n";
    if (o.value.empty()) {
      page += (o.alias.empty() ? ".B " : ".BR ") + names + "\n";
    } else {
      page += ".BI " + names + " \" " + Roff(o.value) + "\"\n";
    }
    page += Roff(o.help) + "\n";
  }
  page +=
      ".PP\nOptions take their value as\n.I \"\\-\\-opt value\"\nor\n.IR \\-\\-opt=value ;\n.B \\-\\-\nends "
      "the options.\n";
  page += ".SH \"EXIT STATUS\"\n";
  for (const ProgramCommandLine::ExitStatus& e : program.exitStatuses)
    page += ".TP\n.B " + std::to_string(e.status) + "\n" + Roff(e.when) + "\n";
  return page;
}

int UsageError(const std::string& program, const std::string& what) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program.c_str(), what.c_str(), program.c_str());
  return kExitUsage;
}

CommandLine ReadCommandLine(int argc, char** argv, const ProgramCommandLine& program) {
  ParseResult parsed = ParseCommandLine(argc, argv, program);
  CommandLine line;
  line.options = std::move(parsed.options);
  line.rest = std::move(parsed.rest);
  // An error wins over --help, so a faulty line gets the usage message and its status even when
  // help was asked for too.
  if (!parsed.error.empty()) {
    line.answered = true;
    line.status = UsageError(program.name, parsed.error);
    return line;
  }
  // With a command on the line, --help is left unanswered here and stays set in the options, so
  // the program can answer for that command. A "--" by itself is no command.
  bool commandGiven = false;
  if (program.arguments == ProgramArguments::kCommand)
    for (const std::string& arg : line.rest) commandGiven = commandGiven || arg != "--";
  if (line.options.version) {
    std::printf("%s %s\n", program.name.c_str(), program.version.c_str());
    line.answered = true;
  } else if (line.options.help && !commandGiven) {
    std::printf("%s", ProgramHelp(program).c_str());
    line.answered = true;
  }
  return line;
}

}  // namespace platform
