// The host options every program shares, taken out of the command line in one place.
#include "platform/options.h"

#include <algorithm>
#include <cstdint>

namespace platform {
namespace {

// Digits only, no sign, and small enough to be sure of: anything else is not a count.
bool ParseWhole(const std::string& text, int64_t* value) {
  // Fifteen digits stay below 10^15, so the sum in the loop cannot overflow. An empty text would
  // otherwise pass as 0.
  if (text.empty() || text.size() > 15) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

bool ParseDigits(const std::string& text, size_t minDigits, size_t maxDigits, int* value) {
  // The length is checked on the text, so leading zeros count: with a minimum of 2, "07" passes
  // and "7" does not. Callers ask for two digits at most, which keeps the cast to int exact.
  if (text.size() < minDigits || text.size() > maxDigits) return false;
  int64_t v = 0;
  if (!ParseWhole(text, &v)) return false;
  *value = static_cast<int>(v);
  return true;
}

// About 450 years of retraces: keeps the headless clock (1000 ticks a retrace) far from overflow.
constexpr int64_t kMaxRetraces = 1000000000000;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Collects the outcome while ParseHostOptions walks the arguments. A method that returns false has
// put its reason in `result.error`, and the walk ends there.
struct Parser {
  ParseResult result;

  // A whole number within lo..hi, or an error in the option's own words.
  bool Number(const std::string& name, const std::string& value, const char* what, int64_t lo, int64_t hi,
              int64_t* out) {
    int64_t v = 0;
    if (!ParseWhole(value, &v)) {
      result.error = name + ": expected a whole number of " + what + ", got " + Quoted(value);
      return false;
    }
    // Both limits are themselves allowed. `*out` is written only after this check, so a refused
    // value leaves it alone.
    if (v < lo || v > hi) {
      result.error = name + ": expected " + std::to_string(lo) + " to " + std::to_string(hi) + " " + what +
                     ", got " + Quoted(value);
      return false;
    }
    *out = v;
    return true;
  }

  bool Screenshot(const std::string& value) {
    size_t colon = value.find(':');
    int64_t retrace = 0;
    // The first colon splits the value, so the file name may hold more of them: "70:a:b.png" is
    // retrace 70 and file "a:b.png". A missing retrace, as in ":a.png", fails in ParseWhole.
    if (colon == std::string::npos || colon + 1 == value.size() || !ParseWhole(value.substr(0, colon), &retrace)) {
      result.error = "--screenshot: expected RETRACE:FILE.png, got " + Quoted(value);
      return false;
    }
    // Shots are kept in the order given; Machine sorts them by retrace.
    result.options.screenshots.push_back({retrace, value.substr(colon + 1)});
    return true;
  }

  // One option with its value; false when the value is bad (error set).
  bool Valued(const std::string& name, const std::string& value) {
    HostOptions& o = result.options;
    int64_t n = 0;
    // The names here must match the entries of kOptions that take a value. An entry added there
    // without a branch here would be accepted and its value dropped, since the chain falls through
    // to true.
    if (name == "--keys") {
      o.keysFile = value;
    } else if (name == "--record") {
      o.recordFile = value;
    } else if (name == "--trace") {
      o.traceFile = value;
    } else if (name == "-C") {
      o.directory = value;
    } else if (name == "--start-time") {
      if (!ParseTimeOfDay(value, &o.startTime)) {
        result.error = "--start-time: expected HH:MM:SS or HH:MM:SS.hh from 00:00:00 to 23:59:59.99, got " +
                       Quoted(value);
        return false;
      }
      // Tells a time that was given from the default, even when the two are equal.
      o.startTimeGiven = true;
    } else if (name == "--screenshot") {
      return Screenshot(value);
    } else if (name == "--max-retraces") {
      if (!Number(name, value, "retraces", 1, kMaxRetraces, &n)) return false;
      o.maxRetraces = n;
    } else if (name == "--scale") {
      if (!Number(name, value, "times", 1, 16, &n)) return false;
      o.scale = static_cast<int>(n);
    } else if (name == "--dos-memory") {
      if (!Number(name, value, "KB", 64, 640, &n)) return false;
      o.dosMemoryKB = static_cast<uint32_t>(n);
    } else if (name == "--xms") {
      // Unlike the other sizes this may be 0, which xms::Reset takes as no driver. The upper limit
      // equals xms::kMaxKB.
      if (!Number(name, value, "KB", 0, 65535, &n)) return false;
      o.xmsKB = static_cast<uint32_t>(n);
    }
    return true;
  }
};

// Every host option once: its name, its value's name (empty for a flag) and its help line. The
// parser, the checks and --help all read this table.
struct OptionInfo {
  const char* name;
  const char* value;
  const char* help;
};

constexpr OptionInfo kOptions[] = {
    {"--headless", "", "run without a window, on the virtual clock"},
    {"--keys", "FILE", "headless: typed keys from FILE, one 'RETRACE KEY' a line"},
    {"--start-time", "HH:MM:SS.hh", "time of day at start (headless default 12:00:00.00, or the script's)"},
    {"--record", "FILE", "write the keys typed to FILE as a key script, to replay with --keys"},
    {"--screenshot", "N:FILE.png", "write what is shown at retrace N (repeatable)"},
    {"--max-retraces", "N", "end the run at retrace N (exit status 3)"},
    {"--scale", "N", "window: N times the 320x200 picture (1 to 16)"},
    {"--square", "", "window: square pixels instead of the 4:3 picture"},
    {"--fullscreen", "", "window: start on the whole desktop (Alt+Enter toggles)"},
    {"--dos-memory", "KB", "conventional memory, 64 to 640 (default 640)"},
    {"--xms", "KB", "extended memory, 0 to 65535 (default 16384)"},
    {"-C", "DIR", "change to DIR first"},
    {"--trace", "FILE", "write a trace of the run to FILE"},
    {"--help", "", "show this help"},
};

const OptionInfo* FindOption(const std::string& name) {
  // "-h" has no entry of its own in the table, so it is looked up as "--help".
  const std::string canonical = name == "-h" ? "--help" : name;
  for (const OptionInfo& o : kOptions)
    if (canonical == o.name) return &o;
  return nullptr;
}

bool TakesValue(const std::string& name) {
  // An unknown name is false here and in IsFlag alike, which is how ParseHostOptions knows to pass
  // it on.
  const OptionInfo* o = FindOption(name);
  return o && *o->value != '\0';
}

bool IsFlag(const std::string& name) {
  const OptionInfo* o = FindOption(name);
  return o && *o->value == '\0';
}

}  // namespace

bool ParseTimeOfDay(const std::string& text, double* seconds) {
  // H or HH, then :MM:SS, then optionally .hh (exactly two digits, so ".5" cannot be misread).
  size_t first = text.find(':');
  // Counts from the first colon, so one or two hour digits both work: in "9:05:07" it is at 1, the
  // second at 4, and the length is exactly 1 + 6. The length test comes first and keeps the index
  // inside the text.
  if (first == std::string::npos || text.size() < first + 6 || text[first + 3] != ':') return false;
  int h = 0, m = 0, s = 0, hundredths = 0;
  if (!ParseDigits(text.substr(0, first), 1, 2, &h)) return false;
  if (!ParseDigits(text.substr(first + 1, 2), 2, 2, &m)) return false;
  if (!ParseDigits(text.substr(first + 4, 2), 2, 2, &s)) return false;
  std::string tail = text.substr(first + 6);
  if (!tail.empty()) {
    // Whatever follows the seconds must be a dot and two digits: ".50" is half a second, ".5" is
    // refused.
    if (tail[0] != '.' || !ParseDigits(tail.substr(1), 2, 2, &hundredths)) return false;
  }
  // ParseDigits bounds only the number of digits, so the ranges are checked here. "13:05:07.25"
  // then gives 46800 + 300 + 7 + 0.25 = 47107.25.
  if (h > 23 || m > 59 || s > 59) return false;
  *seconds = h * 3600.0 + m * 60.0 + s + hundredths / 100.0;
  return true;
}

// Splits the arguments after the program's name into host options and `rest`, which keeps its
// order for the program's own parser. The first bad option ends the parse with `error` set, and
// the options read before it stay filled in.
ParseResult ParseHostOptions(int argc, char** argv) {
  Parser p;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--") {
      // The program's own parser sees the "--" too, so that what follows stays plain arguments.
      for (; i < argc; ++i) p.result.rest.push_back(argv[i]);
      break;
    }
    std::string name = arg, value;
    bool inlineValue = false;
    size_t eq = arg.find('=');
    // Only a "--" name is split, at its first '=', so a value may hold more of them. "-C=DIR" is
    // not split, matches no option and goes to `rest`.
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    if (IsFlag(name)) {
      // Even an empty value is refused, as in "--headless=".
      if (inlineValue) {
        p.result.error = name + ": takes no value";
        return p.result;
      }
      HostOptions& o = p.result.options;
      if (name == "--headless") o.headless = true;
      if (name == "--square") o.square = true;
      if (name == "--fullscreen") o.fullscreen = true;
      if (name == "--help" || name == "-h") o.help = true;
      continue;
    }
    if (!TakesValue(name)) {
      // The whole argument is passed on, with its "=value" if it had one.
      p.result.rest.push_back(arg);
      continue;
    }
    if (!inlineValue) {
      if (i + 1 >= argc) {
        p.result.error = name + ": missing its value";
        return p.result;
      }
      // Takes the next argument whatever it looks like, and steps past it so that the loop does
      // not read it as an option.
      value = argv[++i];
    }
    // Only the options stored as plain text need this check; the others refuse an empty value
    // while parsing it.
    if (value.empty() && (name == "--keys" || name == "--record" || name == "--trace" || name == "-C")) {
      p.result.error = name + ": expected a file or directory name, got ''";
      return p.result;
    }
    if (!p.Valued(name, value)) return p.result;
  }
  return p.result;
}

std::string HostOptionsHelp() {
  std::string help = "Host options (every program):\n";
  for (const OptionInfo& o : kOptions) {
    std::string left = std::string(o.name == std::string("--help") ? "-h, " : "") + o.name;
    if (*o.value) left += std::string(" ") + o.value;
    // Pads to column 25, or by one space when the text is longer, so name and help never touch.
    // "--start-time HH:MM:SS.hh" has 24 characters and gets just one.
    left.resize(std::max<size_t>(left.size() + 1, 25), ' ');
    help += "  " + left + o.help + "\n";
  }
  return help + "Options take their value as '--opt value' or '--opt=value'; '--' ends the options.\n";
}

}  // namespace platform
