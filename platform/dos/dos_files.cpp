// DOS-like read-only file handles over POSIX files in the working directory (or the folders
// of a search path).
#include "platform/dos/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/dos/dos_memory.h"
#include "platform/dos/posix_io.h"
#include "platform/files/regular_file.h"

namespace dosfile {
namespace {

// DOS hands out 0 to 4 to the standard devices, so a program's own files start at 5; with the
// usual FILES=20 that leaves 15 for the program.
constexpr uint16_t kFirstHandle = 5;
constexpr int kMaxOpen = 15;
constexpr uint32_t kBufferBytes = 0x10000;

// A handle's file. A buffered one keeps the bytes of its last kernel read: they are the
// `filled` bytes just before `kernelAt`, where the kernel's file pointer stands, and the
// handle's own position is `next` bytes into them. Reads and seeks inside them need no system
// call; every answer is the one the kernel alone would give.
struct OpenFile {
  int fd = -1;
  const uint8_t* memory = nullptr;  // a file served from memory: no descriptor, `at` its position
  int64_t at = 0;
  int64_t size = 0;
  bool buffered = false;
  std::unique_ptr<uint8_t[]> bytes;
  int64_t kernelAt = 0;
  uint32_t filled = 0;
  uint32_t next = 0;
};

std::array<OpenFile, kMaxOpen> gFiles;
bool gBufferNewFiles = true;
std::vector<std::string> gSearchFolders;

struct MemoryFile {
  std::string name;
  const uint8_t* bytes = nullptr;
  size_t size = 0;
} gMemoryFile;

bool InUse(const OpenFile& file) { return file.fd >= 0 || file.memory != nullptr; }

OpenFile* Slot(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kMaxOpen) return nullptr;
  OpenFile* file = &gFiles[handle - kFirstHandle];
  return InUse(*file) ? file : nullptr;
}

uint32_t ReadMemory(OpenFile& file, uint8_t* dst, uint32_t count) {
  if (file.at >= file.size) return 0;
  const auto n = static_cast<uint32_t>(std::min<int64_t>(count, file.size - file.at));
  std::memcpy(dst, file.memory + file.at, n);
  file.at += n;
  return n;
}

int64_t SeekMemory(OpenFile& file, int64_t offset, Whence whence) {
  // As lseek: any position from the start on, past the end included; one before it is refused.
  const int64_t base = whence == Whence::Start ? 0 : whence == Whence::Current ? file.at : file.size;
  if (offset > 0 && base > std::numeric_limits<int64_t>::max() - offset) return -1;
  if (base + offset < 0) return -1;
  file.at = base + offset;
  return file.at;
}

void Release(OpenFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  file = OpenFile{};
}

// One kernel read, tried again when interrupted; 0 at the end of the file or on an error.
uint32_t ReadOnce(int fd, uint8_t* dst, uint32_t count) {
  while (true) {
    const ssize_t n = ::read(fd, dst, count);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 ? static_cast<uint32_t>(n) : 0;
  }
}

uint32_t ReadBytes(OpenFile& file, uint8_t* dst, uint32_t count) {
  if (file.memory != nullptr) return ReadMemory(file, dst, count);
  // A read error ends the transfer like the end of the file.
  if (!file.buffered) return static_cast<uint32_t>(platform::ReadFully(file.fd, dst, count));
  uint32_t done = 0;
  while (done < count) {
    if (file.next < file.filled) {
      const uint32_t n = std::min(count - done, file.filled - file.next);
      std::memcpy(dst + done, file.bytes.get() + file.next, n);
      file.next += n;
      done += n;
      continue;
    }
    file.filled = file.next = 0;  // used up: the kernel's position is the handle's again
    const uint32_t want = count - done;
    if (want >= kBufferBytes) {  // a big read gains nothing from a copy through the buffer
      const auto got = static_cast<uint32_t>(platform::ReadFully(file.fd, dst + done, want));
      file.kernelAt += got;
      done += got;
      break;
    }
    if (!file.bytes) file.bytes = std::make_unique<uint8_t[]>(kBufferBytes);
    const uint32_t got = ReadOnce(file.fd, file.bytes.get(), kBufferBytes);
    if (got == 0) break;
    file.kernelAt += got;
    file.filled = got;
  }
  return done;
}

int64_t SeekBuffered(OpenFile& file, int64_t offset, Whence whence) {
  if (whence == Whence::End) {
    const off_t position = ::lseek(file.fd, static_cast<off_t>(offset), SEEK_END);
    if (position < 0) return -1;  // refused: the kernel and the buffer stay as they were
    file.kernelAt = position;
    file.filled = file.next = 0;
    return position;
  }
  const int64_t bufferStart = file.kernelAt - file.filled;
  int64_t target = offset;
  if (whence == Whence::Current) {
    const int64_t here = bufferStart + file.next;
    if (offset > 0 && here > std::numeric_limits<int64_t>::max() - offset) return -1;  // as lseek refuses it
    target = here + offset;
  }
  if (target < 0) return -1;  // before the start: refused, the position stays
  if (file.filled > 0 && target >= bufferStart && target <= file.kernelAt) {
    file.next = static_cast<uint32_t>(target - bufferStart);
    return target;
  }
  const off_t position = ::lseek(file.fd, static_cast<off_t>(target), SEEK_SET);
  if (position < 0) return -1;
  file.kernelAt = position;
  file.filled = file.next = 0;
  return position;
}

}  // namespace

void SetSearchFolders(const std::vector<std::string>& folders) { gSearchFolders = folders; }

std::string Locate(const std::string& name) {
  if (gSearchFolders.empty() || name.empty() || name.find('/') != std::string::npos) return name;
  std::string path;
  for (const std::string& folder : gSearchFolders) {
    path = folder + "/" + name;
    struct stat entry;
    if (::lstat(path.c_str(), &entry) == 0) break;
  }
  return path;
}

uint16_t OpenRead(const std::string& name) {
  auto freeSlot = std::find_if(gFiles.begin(), gFiles.end(), [](const OpenFile& f) { return !InUse(f); });
  if (freeSlot == gFiles.end() || name.empty()) return kNoHandle;
  if (name == gMemoryFile.name) {
    // A zero-length file still needs a non-null place to read from.
    static const uint8_t kEmpty = 0;
    freeSlot->memory = gMemoryFile.bytes != nullptr ? gMemoryFile.bytes : &kEmpty;
    freeSlot->size = static_cast<int64_t>(gMemoryFile.size);
    return static_cast<uint16_t>(kFirstHandle + (freeSlot - gFiles.begin()));
  }
  // A pipe, a socket or a device of that name would hold the program up, or never end: only a
  // regular file is a file to read.
  const platform::RegularFile opened = platform::OpenRegularFile(Locate(name), O_RDONLY);
  if (opened.fd < 0) return kNoHandle;
  freeSlot->fd = opened.fd;
  freeSlot->size = static_cast<int64_t>(opened.size);
  freeSlot->buffered = gBufferNewFiles;
  return static_cast<uint16_t>(kFirstHandle + (freeSlot - gFiles.begin()));
}

uint32_t Read(uint16_t handle, void* dst, uint32_t count) {
  OpenFile* file = Slot(handle);
  if (file == nullptr) return 0;
  return ReadBytes(*file, static_cast<uint8_t*>(dst), count);
}

uint32_t ReadToMemory(uint16_t handle, uint16_t seg, uint16_t off, uint32_t count) {
  OpenFile* file = Slot(handle);
  if (file == nullptr) return 0;
  // A read that stays inside the window lands in place; one that runs past its end is staged
  // through a buffer so that the bytes land through the wrapping window writes.
  if (uint32_t{off} + count <= 0x10000u) {
    const uint32_t got = ReadBytes(*file, dosmem::Window(seg) + off, count);
    dosmem::NoteWrite(seg, off, got);
    return got;
  }
  static uint8_t staging[0x10000];
  uint32_t total = 0;
  while (total < count) {
    const uint32_t want = std::min<uint32_t>(count - total, sizeof staging);
    const uint32_t got = ReadBytes(*file, staging, want);
    dosmem::Write(seg, static_cast<uint16_t>(off + total), staging, got);
    total += got;
    if (got < want) break;
  }
  return total;
}

int64_t Seek(uint16_t handle, int64_t offset, Whence whence) {
  OpenFile* file = Slot(handle);
  if (file == nullptr) return -1;
  if (file->memory != nullptr) return SeekMemory(*file, offset, whence);
  if (file->buffered) return SeekBuffered(*file, offset, whence);
  int how = SEEK_SET;
  if (whence == Whence::Current) how = SEEK_CUR;
  if (whence == Whence::End) how = SEEK_END;
  // lseek refuses a position before the start and leaves the file pointer where it was.
  const off_t position = ::lseek(file->fd, static_cast<off_t>(offset), how);
  return position < 0 ? -1 : static_cast<int64_t>(position);
}

int64_t Size(uint16_t handle) {
  const OpenFile* file = Slot(handle);
  return file == nullptr ? -1 : file->size;
}

bool Close(uint16_t handle) {
  OpenFile* file = Slot(handle);
  if (file == nullptr) return false;
  Release(*file);
  return true;
}

int OpenCount() { return static_cast<int>(std::count_if(gFiles.begin(), gFiles.end(), InUse)); }

void CloseAll() {
  for (OpenFile& file : gFiles) Release(file);
}

void SetReadBuffering(bool on) { gBufferNewFiles = on; }

void ServeFromMemory(const std::string& name, const uint8_t* bytes, size_t size) {
  gMemoryFile = MemoryFile{name, bytes, size};
}

}  // namespace dosfile
