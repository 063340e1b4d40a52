// Opening and reading regular files whole, and the folders messages name.
#include "platform/files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/command_line/thousands.h"

namespace platform {

RegularFile OpenRegularFile(const std::string& path, int access) {
  RegularFile file;
  const int fd = ::open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    file.error = errno;
    return file;
  }
  struct stat info = {};
  int flags = -1;
  if (::fstat(fd, &info) != 0) {
    file.error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    file.kind = info.st_mode & S_IFMT;
  } else if ((flags = ::fcntl(fd, F_GETFL)) < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    file.error = errno;
  } else {
    file.fd = fd;
    file.size = info.st_size;
    return file;
  }
  ::close(fd);
  errno = file.error;
  return file;
}

FileReading ReadRegularFile(const std::string& path, uint64_t mostBytes) {
  FileReading reading;
  const RegularFile file = OpenRegularFile(path, O_RDONLY);
  if (file.fd < 0) {
    reading.error = file.error;
    reading.kind = file.kind;
    return reading;
  }
  reading.size = static_cast<uint64_t>(file.size);
  if (reading.size > mostBytes) {
    reading.tooLarge = true;
    ::close(file.fd);
    return reading;
  }
  reading.bytes.reserve(static_cast<size_t>(reading.size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      reading.error = errno;
      break;
    }
    if (got == 0) {
      reading.ok = true;
      break;
    }
    if (reading.bytes.size() + static_cast<size_t>(got) > mostBytes) {
      reading.tooLarge = true;
      break;
    }
    reading.bytes.append(buffer, static_cast<size_t>(got));
  }
  ::close(file.fd);
  if (!reading.ok) reading.bytes.clear();
  return reading;
}

std::string KindOfName(mode_t kind) {
  if (kind == S_IFDIR) return "a folder";
  if (kind == S_IFIFO) return "a pipe";
  if (kind == S_IFSOCK) return "a socket";
  return "a device";
}

std::string FileReadingProblem(const FileReading& reading, uint64_t mostBytes) {
  if (reading.ok) return "";
  if (reading.tooLarge) {
    return reading.size > mostBytes
               ? "too large (" + Thousands(reading.size) + " bytes, at most " + Thousands(mostBytes) + ")"
               : "too large (more than " + Thousands(mostBytes) + " bytes)";
  }
  if (reading.error != 0) return std::string("cannot read (") + std::strerror(reading.error) + ")";
  return "not a regular file (" + KindOfName(reading.kind) + ")";
}

std::string FolderOfFile(const std::string& path) {
  const std::filesystem::path p(path);
  if (p.has_parent_path()) return p.parent_path().string();
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  return ec ? std::string(".") : here.string();
}

}  // namespace platform
