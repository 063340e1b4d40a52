// Reading a whole regular file under a cap.
#include "platform/run/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/command_line/quoted_field.h"

namespace platform {

bool ReadBoundedFile(const std::string& path, size_t most, std::string* text, std::string* error,
                     const std::string& shownName) {
  const std::string name = QuotedName(shownName.empty() ? path : shownName);
  // Opened without waiting, so that a pipe or a device of that name is refused, not waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st = {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    *error = name + ": cannot read (" + std::strerror(errno) + ")";
    if (fd >= 0) ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = name + ": not a regular file";
    ::close(fd);
    return false;
  }
  if (static_cast<unsigned long long>(st.st_size) > most) {
    *error =
        name + ": too large (" + std::to_string(st.st_size) + " bytes, at most " + std::to_string(most) + ")";
    ::close(fd);
    return false;
  }
  text->clear();
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = name + ": cannot read (" + std::strerror(errno) + ")";
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    // A file that grows while it is read is held to the cap all the same.
    if (text->size() + static_cast<size_t>(got) > most) {
      *error = name + ": too large (more than " + std::to_string(most) + " bytes)";
      ::close(fd);
      return false;
    }
    text->append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return true;
}

}  // namespace platform
