// What fbtool's commands share: one-line errors, the machine and library for a command, and
// short names for the library's file operations.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/command_line/options.h"
#include "platform/command_line/thousands.h"

namespace fbtool {

// "fbtool: SUBJECT: REASON" on standard error; returns exit status 1.
int Fail(const std::string& subject, const std::string& reason);
// "fbtool: LINE" for a line that names its subject already (as WritePng's errors do).
int Fail(const std::string& line);
void Warn(const std::string& subject, const std::string& text);
// "fbtool: MESSAGE" and the command's usage line on standard error; returns exit status 2.
int UsageError(const std::string& message, const std::string& command, const std::string& usage);

// Parses a command's arguments into `least` to `most` plain ones, printing the command's help
// or a usage error itself. False when the command should end at once with `*status`.
bool TakeArguments(const std::vector<std::string>& args, size_t least, size_t most, const char* command,
                   const char* usage, const char* summary, std::vector<std::string>* plain, int* status);

// The machine the host options ask for with the library opened on it, for one command.
// Closed in reverse order when the session goes.
class Session {
 public:
  Session() = default;
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  // False with one line in `error` when the machine cannot be had (no display for a window)
  // or the library finds no room for its back buffer.
  bool Start(const platform::HostOptions& host, std::string* error);

 private:
  bool machine_ = false;
  bool open_ = false;
};

// "" when `path` is a regular file that opens for reading; else why not, as the end of a
// one-line error ("is a folder, not a file", "is not a regular file (a pipe)", "cannot open:
// ..."). Opened without blocking, so that a pipe of that name cannot hold the tool up.
std::string NotAReadableFile(const std::string& path);

// The last retrace a command that shows something keeps showing it, headless: that of the
// last screenshot asked for (-1 when none is), or with --max-retraces none at all, so that the
// machine ends the command at that retrace (status 3).
int64_t LastRetraceShown(const platform::HostOptions& host);

// A count as people read it: 64000 as "64,000".
using platform::Thousands;

// The library opens files by names of at most 12 characters (palettes) or 256 (pictures),
// relative to the working directory. A longer path gets a short name: a link in a fresh
// temporary folder that is the working directory while this lives. Keep it alive only around
// the library calls that need it: relative paths of the caller mean something else meanwhile.
class ShortName {
 public:
  explicit ShortName(const std::string& path);
  ~ShortName();
  ShortName(const ShortName&) = delete;
  ShortName& operator=(const ShortName&) = delete;
  const std::string& name() const { return name_; }
  bool ok() const { return ok_; }  // false: no short name could be made (name() is the path)

 private:
  std::string name_;
  std::filesystem::path folder_, previous_;
  bool ok_ = true;
};

}  // namespace fbtool
