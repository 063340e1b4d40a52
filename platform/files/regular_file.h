// The one way a program opens a file the user names: a regular file, without ever waiting on
// it, read whole under a cap; and the folder a message names for a file.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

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

// What reading a file whole found: `bytes` hold it all when `ok`.
struct FileReading {
  bool ok = false;
  int error = 0;          // not ok: the errno of open, fstat or read, or 0
  mode_t kind = 0;        // not ok, error 0, not tooLarge: what the name is instead of a file
  bool tooLarge = false;  // not ok: a regular file of more than the cap (or grown past it)
  uint64_t size = 0;      // the size the file had when opened
  std::string bytes;
};

// The whole regular file at `path`, at most `mostBytes` of it: a file past the cap is refused
// before a byte of it is read, and a file that grows past it while read is refused too.
FileReading ReadRegularFile(const std::string& path, uint64_t mostBytes);

// Why a reading failed, for a line after the file's name: "cannot read (No such file or
// directory)", "not a regular file", "too large (70000000 bytes, at most 8388608)".
std::string FileReadingProblem(const FileReading& reading, uint64_t mostBytes);
// ReadRegularFile for a file the user names for a run (a recording, a key script): its bytes in
// `text`, or false with one line in `error`, "NAME: " and the problem, NAME being `shownName`
// (the path when empty) as messages quote names.
bool ReadBoundedFile(const std::string& path, size_t most, std::string* text, std::string* error,
                     const std::string& shownName = "");
// What a name that is not a regular file is: "a folder", "a pipe", "a socket", "a device".
std::string KindOfName(mode_t kind);

// The one way a message names a folder: by its full path, a relative one (and "", the working
// folder) taken from the working folder, through the quoting rule of names. When the working
// folder cannot be had, the folder as given ("." for "").
std::string FolderNamed(const std::string& folder);
// The folder the file at `path` is in, named as FolderNamed names it: "ab.pcx" and
// "pictures/ab.pcx" are in the working folder and its pictures/.
std::string FolderOfFile(const std::string& path);

}  // namespace platform
