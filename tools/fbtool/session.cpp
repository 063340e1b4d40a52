// fbtool's shared command plumbing: errors, the session, short names.
#include "tools/fbtool/session.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <system_error>

#include "fb/fb.h"
#include "platform/command_line/quoted_field.h"
#include "platform/dos/posix_io.h"
#include "platform/files/regular_file.h"

namespace fbtool {

// Hands back the exit status so that a command can end with `return Fail(...)`, as the showcase
// commands do.
int Fail(const std::string& subject, const std::string& reason) {
  std::cerr << "fbtool: " << platform::QuotedName(subject) << ": " << reason << "\n";
  return platform::kExitStartFailure;
}

int Fail(const std::string& line) {
  std::cerr << "fbtool: " << line << "\n";
  return platform::kExitStartFailure;
}

void Warn(const std::string& subject, const std::string& text) {
  std::cerr << "fbtool: " << platform::QuotedName(subject) << ": warning: " << text << "\n";
}

int UsageError(const std::string& message, const std::string& command, const std::string& usage) {
  std::cerr << "fbtool: " << message << "\nusage: fbtool " << command << " " << usage << "\n";
  return platform::kExitUsage;
}

namespace {

// Splits a command's arguments: a "--" makes the rest plain; before it "--help"/"-h" asks for
// help and any other word starting with '-' is an error. False with `error` set then.
bool SplitArguments(const std::vector<std::string>& args, std::vector<std::string>* plain, bool* help,
                    std::string* error) {
  bool options = true;
  for (const std::string& a : args) {
    // Only the first "--" is dropped. With `options` off, a later "--" is kept as a plain word.
    if (options && a == "--") {
      options = false;
    } else if (options && (a == "--help" || a == "-h")) {
      *help = true;
    } else if (options && a.size() > 1 && a[0] == '-') {
      *error = "unknown option " + platform::QuotedField(a);
      // Ends the split even if help was already asked for, so "--help -x" gives a usage error, not
      // the help text.
      return false;
    } else {
      // A lone "-" lands here too, because the option test wants more than one character.
      plain->push_back(a);
    }
  }
  return true;
}

}  // namespace

// Words are appended to `plain` and its whole size is counted below, so callers pass it in empty.
bool TakeArguments(const std::vector<std::string>& args, size_t least, size_t most, const char* command,
                   const char* usage, const char* summary, std::vector<std::string>* plain, int* status) {
  bool help = false;
  std::string error;
  if (!SplitArguments(args, plain, &help, &error)) {
    *status = UsageError(error, command, usage);
    return false;
  }
  // Tested before the count, so that "text --help" prints help although `text` needs three
  // arguments.
  if (help) {
    std::cout << "usage: fbtool " << command << " " << usage << "\n"
              << summary << "\n\n"
              << platform::HostOptionsHelp();
    *status = platform::kExitOk;
    return false;
  }
  if (plain->size() < least || plain->size() > most) {
    *status = UsageError(plain->size() < least ? "too few arguments for '" + std::string(command) + "'"
                                               : "too many arguments for '" + std::string(command) + "'",
                         command, usage);
    return false;
  }
  return true;
}

// The two flags are separate because Start can fail between its steps; only what was started is
// undone.
Session::~Session() {
  if (open_) FbClose();
  if (machine_) FbStopMachine();
}

bool Session::Start(const platform::HostOptions& host, std::string* error) {
  if (!FbStartMachine(host, error)) return false;
  // Set before FbOpen is tried, so that the destructor still stops the machine when the library
  // finds no room.
  machine_ = true;
  // The game keeps 64 KB of its own heap; the rest goes to DOS for the library's blocks.
  if (FbOpen(65536) == 0) {
    *error = "no room in " + std::to_string(host.dosMemoryKB) + " KB of DOS memory for the back buffer";
    return false;
  }
  open_ = true;
  return true;
}

ShortName::ShortName(const std::string& path) : name_(path) {
  // "font8x8.fnt" has 11 characters and passes unchanged; "pictures/font8x8.fnt" has 20 and gets a
  // link. On this return `folder_` stays empty, which tells the destructor there is nothing to
  // undo.
  if (path.size() <= 12) return;
  std::error_code ec;
  // Made absolute while the caller's working directory still holds; a relative link target would
  // be looked up from the temporary folder.
  const std::filesystem::path target = std::filesystem::absolute(path, ec);
  // A writable array, since mkdtemp puts the folder's real name over the X's.
  char pattern[] = "/tmp/fbtool_XXXXXX";
  previous_ = std::filesystem::current_path(ec);
  if (ec || mkdtemp(pattern) == nullptr) {
    ok_ = false;
    return;
  }
  folder_ = pattern;
  std::filesystem::create_symlink(target, folder_ / "f", ec);
  if (!ec) std::filesystem::current_path(folder_, ec);
  if (ec) {
    ok_ = false;
    std::filesystem::remove_all(folder_, ec);
    // Emptied so that the destructor does not undo a change that never took hold.
    folder_.clear();
    return;
  }
  name_ = "f";
}

ShortName::~ShortName() {
  if (folder_.empty()) return;
  std::error_code ec;
  // Goes back before the folder is deleted. Nested short names unwind correctly because the inner
  // one is destroyed first. Deleting removes the link, not the file it points to.
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(folder_, ec);
}

std::string NotAReadableFile(const std::string& path) {
  const platform::RegularFile file = platform::OpenRegularFile(path, O_RDONLY);
  if (file.fd >= 0) {
    ::close(file.fd);
    return "";
  }
  // An error number means the open itself failed; without one, the file's kind is the reason.
  if (file.error != 0) return std::string("cannot open: ") + std::strerror(file.error);
  if (file.kind == S_IFDIR) return "is a folder, not a file";
  if (file.kind == S_IFIFO) return "is not a regular file (a pipe)";
  if (file.kind == S_IFSOCK) return "is not a regular file (a socket)";
  return "is not a regular file (a device)";
}

int64_t LastRetraceShown(const platform::HostOptions& host) {
  // Zero counts as a given limit. The demo's "past the last retrace" test can then never be true,
  // so the machine's own limit ends it.
  if (host.maxRetraces >= 0) return INT64_MAX;
  int64_t last = -1;
  // Takes the largest, so screenshots at 30 and 10 give 30 in either order.
  for (const platform::Screenshot& s : host.screenshots) last = std::max(last, s.retrace);
  return last;
}

}  // namespace fbtool
