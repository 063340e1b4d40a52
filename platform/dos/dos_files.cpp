// DOS-like read-only file handles over POSIX files in the working directory.
#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "platform/dos_memory.h"
#include "platform/posix_io.h"

namespace dosfile {
namespace {

// DOS hands out 0 to 4 to the standard devices, so a program's own files start at 5; with the
// usual FILES=20 that leaves 15 for the program.
constexpr uint16_t kFirstHandle = 5;
constexpr int kMaxOpen = 15;

std::array<int, kMaxOpen> gFds = [] {
  std::array<int, kMaxOpen> fds;
  fds.fill(-1);
  return fds;
}();

int* Slot(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kMaxOpen) return nullptr;
  int* slot = &gFds[handle - kFirstHandle];
  return *slot >= 0 ? slot : nullptr;
}

}  // namespace

uint16_t OpenRead(const std::string& name) {
  auto freeSlot = std::find(gFds.begin(), gFds.end(), -1);
  if (freeSlot == gFds.end() || name.empty()) return kNoHandle;
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kNoHandle;
  struct stat info;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return kNoHandle;
  }
  *freeSlot = fd;
  return static_cast<uint16_t>(kFirstHandle + (freeSlot - gFds.begin()));
}

uint32_t Read(uint16_t handle, void* dst, uint32_t count) {
  int* slot = Slot(handle);
  if (slot == nullptr) return 0;
  // A read error ends the transfer like the end of the file.
  return static_cast<uint32_t>(platform::ReadFully(*slot, dst, count));
}

uint32_t ReadToMemory(uint16_t handle, uint16_t seg, uint16_t off, uint32_t count) {
  int* slot = Slot(handle);
  if (slot == nullptr) return 0;
  // Staged through a buffer so that the bytes land through the wrapping window writes.
  static uint8_t staging[0x10000];
  uint32_t total = 0;
  while (total < count) {
    const uint32_t want = std::min<uint32_t>(count - total, sizeof staging);
    const auto got = static_cast<uint32_t>(platform::ReadFully(*slot, staging, want));
    dosmem::Write(seg, static_cast<uint16_t>(off + total), staging, got);
    total += got;
    if (got < want) break;
  }
  return total;
}

int64_t Seek(uint16_t handle, int64_t offset, Whence whence) {
  int* slot = Slot(handle);
  if (slot == nullptr) return -1;
  int how = SEEK_SET;
  if (whence == Whence::Current) how = SEEK_CUR;
  if (whence == Whence::End) how = SEEK_END;
  // lseek refuses a position before the start and leaves the file pointer where it was.
  const off_t position = ::lseek(*slot, static_cast<off_t>(offset), how);
  return position < 0 ? -1 : static_cast<int64_t>(position);
}

bool Close(uint16_t handle) {
  int* slot = Slot(handle);
  if (slot == nullptr) return false;
  ::close(*slot);
  *slot = -1;
  return true;
}

int OpenCount() {
  return static_cast<int>(std::count_if(gFds.begin(), gFds.end(), [](int fd) { return fd >= 0; }));
}

void CloseAll() {
  for (int& fd : gFds) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace dosfile
