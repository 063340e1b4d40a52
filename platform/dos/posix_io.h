// Whole transfers on POSIX file descriptors, for the DOS file handles and the record file, and
// the one way they and fbtool open a file: a regular file, without blocking, nothing else.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Asked after a call was interrupted by a signal: true to give the transfer up.
using GiveUp = bool (*)();

// Repeats `op(done)` (one read or write of what is left) until `count` bytes are moved, the end
// of the file, or an error. An interrupted call is tried again unless `giveUp` says otherwise
// (a transfer that waits on a pipe or a device must not outlast the request to end the
// program). The bytes moved.
template <typename Op>
size_t TransferFully(Op op, size_t count, GiveUp giveUp = nullptr) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = op(done);
    if (n < 0 && errno == EINTR && !(giveUp && giveUp())) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

inline size_t ReadFully(int fd, void* dst, size_t count, GiveUp giveUp = nullptr) {
  auto* bytes = static_cast<uint8_t*>(dst);
  return TransferFully([&](size_t done) { return ::read(fd, bytes + done, count - done); }, count, giveUp);
}

inline size_t WriteFully(int fd, const void* src, size_t count, GiveUp giveUp = nullptr) {
  const auto* bytes = static_cast<const uint8_t*>(src);
  return TransferFully([&](size_t done) { return ::write(fd, bytes + done, count - done); }, count, giveUp);
}

// What opening a name as a regular file found.
struct RegularFile {
  int fd = -1;      // >= 0: a regular file, open, whose reads and writes block as usual
  int error = 0;    // fd < 0: the errno of open or fstat; 0 when the name is something else
  mode_t kind = 0;  // fd < 0, error 0: what the name is instead (S_IFDIR, S_IFIFO, S_IFCHR, ...)
  off_t size = 0;   // fd >= 0: its size
};

// Opens `path` with `access` (O_RDONLY, O_RDWR, ...) without waiting: a pipe, a socket or a
// device of that name cannot hold the program up, and is no file for it. Only a regular file
// (links followed) stays open.
inline RegularFile OpenRegularFile(const std::string& path, int access) {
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

}  // namespace platform
