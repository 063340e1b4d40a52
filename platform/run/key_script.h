// Key scripts for the headless machine: one event a line, "RETRACE KEY", '#' starts a comment.
// KEY "Quit" asks for the end of the run there, as closing the window does.
// The comment line "# start-time HH:MM:SS.hh" gives the time of day the run started at.
// A recording's header: "# giftrelay-recording N" as its first line (the recording's version;
// a file without it is version 1), then "# start-time" and "# record N", the record the run
// started with. Older readers take these lines for notes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ScriptedKey {
  int64_t retrace = 0;   // the key enters the queue when the clock reaches this many periods
  std::string typed;     // what PollKey returns: 1 character, or 0 + scan code
  uint8_t scanCode = 0;  // make code; extended keys carry an E0h prefix in the raw stream
  bool extended = false;
  bool quit = false;  // "Quit": the end of the run asked for from outside, as a window closed
  int line = 0;
};

struct KeyScript {
  std::vector<ScriptedKey> keys;    // in file order; retraces never decrease
  std::optional<double> startTime;  // from "# start-time", seconds since midnight
  int version = 1;                  // from "# giftrelay-recording"; 1 when there is no such line
  bool versionGiven = false;
  std::optional<int> record;  // from "# record"
  std::string error;          // "FILE:LINE: reason" for the first bad line
};

KeyScript ParseKeyScript(const std::string& text, const std::string& fileName);
KeyScript LoadKeyScript(const std::string& path);
// One key name ("a", "Esc", "Left", "F10", ...) to its typed string and scan code.
bool KeyFromName(const std::string& name, ScriptedKey* key);
// The name a script gives the typed key `typed` (what PollKey returns); false for one no name types.
bool NameOfTyped(const std::string& typed, std::string* name);
// The directive line that gives a script's start time, without its newline.
std::string StartTimeLine(double startTime);
// The recordings' versions this build plays, and the header lines, without their newlines.
constexpr int kRecordingVersion = 1;
std::string VersionLine(int version = kRecordingVersion);
std::string RecordLine(int record);

}  // namespace platform
