// The record file: file number 1, read and written two bytes at a time.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/host.h"

namespace host {
namespace {

int gFd = -1;

// Reads or writes until `count` bytes are moved, the end of the file, or an error.
template <typename Op>
size_t Transfer(Op op, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = op(done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace

bool OpenRecordFile(const std::string& name) {
  CloseFile();
  if (name.empty()) return false;
  gFd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (gFd < 0 && (errno == EACCES || errno == EROFS)) {
    // A file we may read but not write still gives its record; the writes then fail.
    gFd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  }
  return gFd >= 0;
}

void ReadInt16(int16_t* value) {
  if (gFd < 0) return;
  unsigned char bytes[2] = {0, 0};
  const size_t got = Transfer([&](size_t done) { return ::read(gFd, bytes + done, 2 - done); }, 2);
  // A lone last byte is the low byte of a value whose high byte was never written.
  if (got > 0) *value = static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
}

bool WriteInt16(int16_t value) {
  if (gFd < 0) return false;
  const auto v = static_cast<uint16_t>(value);
  const unsigned char bytes[2] = {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>(v >> 8)};
  return Transfer([&](size_t done) { return ::write(gFd, bytes + done, 2 - done); }, 2) == 2;
}

void CloseFile() {
  if (gFd >= 0) ::close(gFd);
  gFd = -1;
}

bool RecordFileOpen() { return gFd >= 0; }

}  // namespace host
