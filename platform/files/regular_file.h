// The one way a program opens a file the user names: a regular file, without ever waiting on
// it, read whole under a cap; and the folder a message names for a file.
#pragma once
#include <sys/types.h>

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
RegularFile OpenRegularFile(const std::string& path, int access);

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
// directory)", "not a regular file (a pipe)", "too large (70,000,000 bytes, at most 67,108,864)".
std::string FileReadingProblem(const FileReading& reading, uint64_t mostBytes);
// What a name that is not a regular file is: "a folder", "a pipe", "a socket", "a device".
std::string KindOfName(mode_t kind);

// The folder a message names for the file at `path`: its own folder as the path gives it, or,
// for a name without one, the working folder by its full path ("." when that cannot be had).
std::string FolderOfFile(const std::string& path);

}  // namespace platform
