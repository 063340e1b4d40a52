// Key scripts for the headless machine: names of keys, PC scan codes, and the line format.
//
// A line is "RETRACE KEY", optionally followed by a comment starting with '#'. A line whose
// first non-blank character is '#' is a comment. In the KEY position '#' is the key itself,
// so "10 #" types a '#', and "10 # note" is an error (the note is not a comment there).
// Comments "# giftrelay-recording N", "# start-time HH:MM:SS.hh" and "# record N" are the
// directives of a recording's header: older readers take them for notes. The version line is
// the first line or none; a version this build does not know is refused, never read as another.
#include "platform/run/key_script.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/command_line/options.h"
#include "platform/command_line/quoted_field.h"
#include "platform/files/regular_file.h"
#include "platform/run/replay_limits.h"

namespace platform {
namespace {

// Make codes of the printable characters by their place on a US keyboard; a shifted character
// shares the code of its key.
struct CharCode {
  const char* chars;
  uint8_t code;
};
constexpr CharCode kCharCodes[] = {
    {"1!", 0x02}, {"2@", 0x03},  {"3#", 0x04}, {"4$", 0x05}, {"5%", 0x06}, {"6^", 0x07}, {"7&", 0x08},
    {"8*", 0x09}, {"9(", 0x0A},  {"0)", 0x0B}, {"-_", 0x0C}, {"=+", 0x0D}, {"qQ", 0x10}, {"wW", 0x11},
    {"eE", 0x12}, {"rR", 0x13},  {"tT", 0x14}, {"yY", 0x15}, {"uU", 0x16}, {"iI", 0x17}, {"oO", 0x18},
    {"pP", 0x19}, {"[{", 0x1A},  {"]}", 0x1B}, {"aA", 0x1E}, {"sS", 0x1F}, {"dD", 0x20}, {"fF", 0x21},
    {"gG", 0x22}, {"hH", 0x23},  {"jJ", 0x24}, {"kK", 0x25}, {"lL", 0x26}, {";:", 0x27}, {"'\"", 0x28},
    {"`~", 0x29}, {"\\|", 0x2B}, {"zZ", 0x2C}, {"xX", 0x2D}, {"cC", 0x2E}, {"vV", 0x2F}, {"bB", 0x30},
    {"nN", 0x31}, {"mM", 0x32},  {",<", 0x33}, {".>", 0x34}, {"/?", 0x35},
};

struct NamedKey {
  const char* name;
  char typed;     // the character typed, or 0 for keys that type 0 + scan code
  uint8_t code;   // make code; for keys typing 0 + code it is also the typed scan code
  bool extended;  // E0h prefix in the raw stream
};
constexpr NamedKey kNamedKeys[] = {
    {"Esc", 27, 0x01, false},   {"Enter", '\r', 0x1C, false},     {"Space", ' ', 0x39, false},
    {"Tab", '\t', 0x0F, false}, {"Backspace", '\b', 0x0E, false}, {"Up", 0, 0x48, true},
    {"Down", 0, 0x50, true},    {"Left", 0, 0x4B, true},          {"Right", 0, 0x4D, true},
    {"Home", 0, 0x47, true},    {"End", 0, 0x4F, true},           {"PgUp", 0, 0x49, true},
    {"PgDn", 0, 0x51, true},    {"Ins", 0, 0x52, true},           {"Del", 0, 0x53, true},
};

bool SameName(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

bool KeyFromName(const std::string& name, ScriptedKey* key) {
  if (name.size() == 1) {
    char c = name[0];
    for (const CharCode& cc : kCharCodes) {
      if (std::strchr(cc.chars, c) != nullptr && c != '\0') {
        key->typed = std::string(1, c);
        key->scanCode = cc.code;
        key->extended = false;
        return true;
      }
    }
    return false;
  }
  // Multi-character names never clash with single characters, so their case is free.
  for (const NamedKey& nk : kNamedKeys) {
    if (!SameName(name, nk.name)) continue;
    key->typed = nk.typed ? std::string(1, nk.typed) : std::string(1, '\0') + static_cast<char>(nk.code);
    key->scanCode = nk.code;
    key->extended = nk.extended;
    return true;
  }
  for (int f = 1; f <= 10; ++f) {
    if (!SameName(name, ("F" + std::to_string(f)).c_str())) continue;
    uint8_t code = static_cast<uint8_t>(0x3B + f - 1);
    key->typed = std::string(1, '\0') + static_cast<char>(code);
    key->scanCode = code;
    key->extended = false;
    return true;
  }
  return false;
}

bool NameOfTyped(const std::string& typed, std::string* name) {
  std::vector<std::string> candidates;
  if (typed.size() == 1) candidates.push_back(typed);
  for (const NamedKey& nk : kNamedKeys) candidates.push_back(nk.name);
  for (int f = 1; f <= 10; ++f) candidates.push_back("F" + std::to_string(f));
  for (const std::string& candidate : candidates) {
    ScriptedKey key;
    if (KeyFromName(candidate, &key) && key.typed == typed) {
      *name = candidate;
      return true;
    }
  }
  return false;
}

std::string StartTimeLine(double startTime) {
  const long long hundredths = std::llround(startTime * 100.0);
  char text[128];
  std::snprintf(text, sizeof text, "# start-time %02lld:%02lld:%02lld.%02lld", hundredths / 360000,
                hundredths / 6000 % 60, hundredths / 100 % 60, hundredths % 100);
  return text;
}

std::string VersionLine(int version) { return "# giftrelay-recording " + std::to_string(version); }
std::string RecordLine(int record) { return "# record " + std::to_string(record); }

KeyScript ParseKeyScript(const std::string& text, const std::string& fileName) {
  KeyScript script;
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  int64_t lastRetrace = 0;
  const std::string shownName = QuotedName(fileName);
  while (std::getline(in, line)) {
    ++lineNumber;
    auto fail = [&](const std::string& reason) {
      script.keys.clear();
      script.startTime.reset();
      script.record.reset();
      script.version = 1;
      script.versionGiven = false;
      script.error = shownName + ":" + std::to_string(lineNumber) + ": " + reason;
    };
    // Up to three fields split at blanks: RETRACE, KEY and whatever follows.
    std::vector<std::string> fields;
    size_t i = 0;
    while (i < line.size() && fields.size() < 3) {
      while (i < line.size() && IsBlank(line[i])) ++i;
      if (i == line.size()) break;
      size_t start = i;
      if (fields.size() == 2) {
        i = line.size();  // the rest of the line, blanks and all
      } else {
        while (i < line.size() && !IsBlank(line[i])) ++i;
      }
      fields.push_back(line.substr(start, i - start));
    }
    // The value of a directive: the rest of its line, without trailing blanks.
    auto directiveValue = [&fields] {
      std::string value = fields.size() == 3 ? fields[2] : "";
      while (!value.empty() && IsBlank(value.back())) value.pop_back();
      return value;
    };
    if (!fields.empty() && fields[0] == "#" && fields.size() >= 2 && fields[1] == "giftrelay-recording") {
      const std::string value = directiveValue();
      if (lineNumber != 1) {
        fail("the recording's version line must be its first line");
        return script;
      }
      bool digits = !value.empty() && value.size() <= 9;
      for (char c : value) digits = digits && c >= '0' && c <= '9';
      if (!digits || std::stoi(value) != kRecordingVersion) {
        fail("a recording of version " + QuotedField(value) +
             ", which this build does not know (it plays version " + std::to_string(kRecordingVersion) + ")");
        return script;
      }
      script.version = kRecordingVersion;
      script.versionGiven = true;
      continue;
    }
    if (!fields.empty() && fields[0] == "#" && fields.size() >= 2 && fields[1] == "record") {
      const std::string value = directiveValue();
      const bool negative = !value.empty() && value[0] == '-';
      bool digits = value.size() > (negative ? 1u : 0u) && value.size() <= 6;
      for (size_t c = negative ? 1 : 0; c < value.size(); ++c)
        digits = digits && value[c] >= '0' && value[c] <= '9';
      const int record = digits ? std::stoi(value) : 0;
      if (!digits || record < -32768 || record > 32767) {
        fail("record: expected a whole number from -32768 to 32767, got " + QuotedField(value));
        return script;
      }
      if (script.record) {
        fail("record given a second time");
        return script;
      }
      script.record = record;
      continue;
    }
    if (!fields.empty() && fields[0] == "#" && fields.size() >= 2 && fields[1] == "start-time") {
      const std::string value = directiveValue();
      double seconds = 0;
      if (!ParseTimeOfDay(value, &seconds)) {
        fail("start-time: expected HH:MM:SS or HH:MM:SS.hh from 00:00:00 to 23:59:59.99, got " +
             QuotedField(value));
        return script;
      }
      if (script.startTime) {
        fail("start-time given a second time");
        return script;
      }
      script.startTime = seconds;
      continue;
    }
    if (fields.empty() || fields[0][0] == '#') continue;
    if (fields.size() < 2 || (fields.size() == 3 && fields[2][0] != '#')) {
      fail("expected 'RETRACE KEY'");
      return script;
    }
    ScriptedKey key;
    bool digits = fields[0].size() <= 15;
    for (char c : fields[0]) digits = digits && c >= '0' && c <= '9';
    if (!digits) {
      fail("expected a whole number of retraces, got " + QuotedField(fields[0]));
      return script;
    }
    key.retrace = std::stoll(fields[0]);
    if (SameName(fields[1], "Quit")) {
      key.quit = true;
    } else if (!KeyFromName(fields[1], &key)) {
      fail("unknown key " + QuotedField(fields[1]));
      return script;
    }
    if (key.retrace < lastRetrace) {
      fail("retrace goes back from " + std::to_string(lastRetrace) + " to " + std::to_string(key.retrace));
      return script;
    }
    if (const std::string beyond = KeyBeyondLimits(static_cast<int64_t>(script.keys.size()) + 1, key.retrace);
        !beyond.empty()) {
      fail(beyond);
      return script;
    }
    lastRetrace = key.retrace;
    key.line = lineNumber;
    script.keys.push_back(key);
  }
  return script;
}

KeyScript LoadKeyScript(const std::string& path) {
  KeyScript script;
  std::string text;
  if (!ReadBoundedFile(path, kMostRecordingBytes, &text, &script.error)) return script;
  return ParseKeyScript(text, path);
}

}  // namespace platform
