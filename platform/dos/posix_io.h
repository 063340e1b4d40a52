// Whole transfers on POSIX file descriptors, for the DOS file handles and the record file.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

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

}  // namespace platform
