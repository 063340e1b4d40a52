// Reading a replay's recording from a file or a link, and checking it.
#include "game/replay_source.h"

#include <filesystem>

#include "game/share_code.h"
#include "platform/command_line/quoted_field.h"
#include "platform/files/regular_file.h"
#include "platform/run/key_script.h"
#include "platform/run/replay_limits.h"

// Turns a replay argument into recording text, or into a status with a one-line error. An argument
// holding a share code is decoded, and anything else is read as a file with a bounded size. The
// file's text is then parsed once purely as a check, and the text itself is what the caller gets.
// An absolute name, or an empty directory, leaves the name unjoined.
bool ReadWholeFile(const std::string& name, const std::string& directory, std::string* text,
                   std::string* error) {
  const std::filesystem::path path = directory.empty() || std::filesystem::path(name).is_absolute()
                                         ? std::filesystem::path(name)
                                         : std::filesystem::path(directory) / name;
  return platform::ReadBoundedFile(path.string(), platform::kMostRecordingBytes, text, error, name);
}

ReplaySource ReadReplay(const std::string& argument, const std::string& directory) {
  ReplaySource source;
  std::string code;
  // The link test comes first, so an argument with the fragment marker anywhere in it is never
  // opened as a file.
  if (ShareCodeOf(argument, &code)) {
    source.name = "the replay link";
    if (!DecodeShareCode(code, &source.text, &source.error)) source.status = 2;
    return source;
  }
  source.name = argument;
  if (!ReadWholeFile(argument, directory, &source.text, &source.error)) {
    source.status = 1;
    return source;
  }
  const platform::KeyScript script = platform::ParseKeyScript(source.text, argument);
  if (!script.error.empty()) {
    source.error = script.error;
    // A text can parse without error and still hold nothing, as an empty file does. A start time
    // or a version is enough to pass without keys; a record line alone is not.
    source.status = 2;
  } else if (script.keys.empty() && !script.startTime && !script.versionGiven) {
    source.error = platform::QuotedName(argument) + ": not a recording (no keys and no header)";
    source.status = 2;
  }
  return source;
}
