// The record file, read and written two bytes at a time.
//
// Only a regular file is ever read or written. The name is opened without waiting (a pipe or a
// device would otherwise block the open or the first read) and the open descriptor is checked,
// so nothing can change between the check and the use.
#include "game/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/posix_io.h"
#include "platform/files/regular_file.h"
#include "platform/run/quit_signal.h"

namespace recordfile {
namespace {

int gFd = -1;

struct Attempt {
  int fd = -1;
  Opening result = Opening::Failed;
};

// An existing file of that name, followed through links: a player may keep the record elsewhere.
Attempt OpenExisting(const std::string& name, int access) {
  Attempt o;
  const platform::RegularFile file = platform::OpenRegularFile(name, access);
  if (file.fd < 0) {
    if (file.error == ENOENT) {
      // The name itself may be there: a link to nowhere.
      struct stat link = {};
      const bool dangling = ::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
      errno = ENOENT;
      o.result = dangling ? Opening::DanglingLink : Opening::Missing;
    } else if (file.error == 0 || file.error == EISDIR || file.error == ENXIO) {
      // A folder, a pipe, a socket, a device, or one with nothing behind it.
      o.result = Opening::NotAFile;
    }
    return o;
  }
  const int fd = file.fd;
  o.fd = fd;
  o.result = Opening::Opened;
  return o;
}

}  // namespace

Opening Open(const std::string& name, Access access) {
  Close();
  if (name.empty()) {
    errno = ENOENT;
    return Opening::Missing;
  }
  const Attempt o = OpenExisting(name, access == Access::Read ? O_RDONLY : O_RDWR);
  gFd = o.fd;
  return o.result;
}

bool ReadInt16(int16_t* value) {
  if (gFd < 0) return false;
  unsigned char bytes[2] = {0, 0};
  const size_t got = platform::ReadFully(gFd, bytes, 2, platform::QuitSignalled);
  // A lone last byte is the low byte of a value whose high byte was never written.
  if (got > 0) *value = static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
  return got > 0;
}

bool Rewind() { return gFd >= 0 && ::lseek(gFd, 0, SEEK_SET) == 0; }

bool Lock() {
  if (gFd < 0) return false;
  for (;;) {
    if (::flock(gFd, LOCK_EX) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool WriteInt16(int16_t value) {
  if (gFd < 0) return false;
  const auto v = static_cast<uint16_t>(value);
  const unsigned char bytes[2] = {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>(v >> 8)};
  return platform::WriteFully(gFd, bytes, 2, platform::QuitSignalled) == 2;
}

bool Sync() {
  if (gFd < 0) return false;
  for (;;) {
    if (::fsync(gFd) == 0) return true;
    if (errno != EINTR) return false;
  }
}

void Close() {
  if (gFd >= 0) ::close(gFd);
  gFd = -1;
}

bool IsOpen() { return gFd >= 0; }

}  // namespace recordfile
