// Reading a replay's recording from a file or a link, and checking it.
#include "game/replay_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "game/share_code.h"
#include "platform/run/key_script.h"

namespace {

// More than any recording: hours of play are a few hundred kilobytes.
constexpr off_t kMostRecordingBytes = 64 << 20;

}  // namespace

// Fills `text` only after the file has passed the checks: an earlier failure leaves it untouched,
// a read error midway leaves the part read so far.
bool ReadWholeFile(const std::string& name, const std::string& directory, std::string* text,
                   std::string* error) {
  const std::filesystem::path path = directory.empty() || std::filesystem::path(name).is_absolute()
                                         ? std::filesystem::path(name)
                                         : std::filesystem::path(directory) / name;
  // Opened without waiting, so that a pipe or a device of that name is refused, not waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st = {};
  // A failed open skips fstat, so errno still belongs to the call that failed; the message is
  // built before close, which could overwrite it.
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    *error = name + ": cannot read (" + std::strerror(errno) + ")";
    if (fd >= 0) ::close(fd);
    return false;
  }
  // The limit is 64 << 20 = 67108864 bytes, and a file of exactly that size still passes.
  if (!S_ISREG(st.st_mode) || st.st_size > kMostRecordingBytes) {
    *error = name + (S_ISREG(st.st_mode) ? ": too large for a recording" : ": not a regular file");
    ::close(fd);
    return false;
  }
  text->clear();
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A signal that arrives before any data is no failure: the same read is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = name + ": cannot read (" + std::strerror(errno) + ")";
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    text->append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return true;
}

// The link form is tried first, so an argument taken as one is never opened as a file. Callers
// must look at `status` before `text`, which stays filled when the script check fails.
ReplaySource ReadReplay(const std::string& argument, const std::string& directory) {
  ReplaySource source;
  std::string code;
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
  // Parsed only as a check: the result is dropped and the text itself is handed on.
  const platform::KeyScript script = platform::ParseKeyScript(source.text, argument);
  if (!script.error.empty()) {
    source.error = script.error;
    // A recording without keys still passes if it gives a start time or a version.
    source.status = 2;
  } else if (script.keys.empty() && !script.startTime && !script.versionGiven) {
    source.error = argument + ": not a recording (no keys and no header)";
    source.status = 2;
  }
  return source;
}
