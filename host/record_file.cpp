// The record file: file number 1, read and written two bytes at a time.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/host.h"
#include "platform/posix_io.h"

namespace host {
namespace {

int gFd = -1;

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
  const size_t got = platform::ReadFully(gFd, bytes, 2);
  // A lone last byte is the low byte of a value whose high byte was never written.
  if (got > 0) *value = static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
}

bool WriteInt16(int16_t value) {
  if (gFd < 0) return false;
  const auto v = static_cast<uint16_t>(value);
  const unsigned char bytes[2] = {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>(v >> 8)};
  return platform::WriteFully(gFd, bytes, 2) == 2;
}

void CloseFile() {
  if (gFd >= 0) ::close(gFd);
  gFd = -1;
}

bool RecordFileOpen() { return gFd >= 0; }

}  // namespace host
