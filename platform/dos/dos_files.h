// Stand-in for the DOS file services the library uses: open for reading, read, move the file
// pointer, close. Handles are small numbers as DOS gives them; names are relative to the
// working directory. Reads are served from a buffer of the handle's own (64 KB), so that
// many small reads of one file cost one system call per fill; what each read returns and
// where the file position stands are exactly what unbuffered reads would give.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace dosfile {

constexpr uint16_t kNoHandle = 0;
enum class Whence { Start = 0, Current = 1, End = 2 };

// 0 when the file cannot be opened (missing, a folder, no handle free).
uint16_t OpenRead(const std::string& name);

// As DOS's APPEND does: the folders a name without a folder in it is looked up in, in order,
// instead of the working folder. The first folder that has anything of that name is used (a
// broken link too, which then fails to open as it would there), the last when none has. None
// (the start): the working folder.
void SetSearchFolders(const std::vector<std::string>& folders);
// The path OpenRead opens for `name`.
std::string Locate(const std::string& name);
// Bytes read into `dst` (0 at end of file or on a bad handle).
uint32_t Read(uint16_t handle, void* dst, uint32_t count);
// Reads straight into emulated memory at seg:off, wrapping inside the window.
uint32_t ReadToMemory(uint16_t handle, uint16_t seg, uint16_t off, uint32_t count);
// New position from the start, or -1 on a bad handle or a position before the start.
int64_t Seek(uint16_t handle, int64_t offset, Whence whence);
// The file's size in bytes when it was opened, or -1 on a bad handle.
int64_t Size(uint16_t handle);
bool Close(uint16_t handle);
int OpenCount();  // files open now, for tests that every path closes its file
void CloseAll();
// A file held in memory: while served, opening `name` (exactly as given) reads `size` bytes at
// `bytes` instead of anything on the disk, as a regular file of that size. The bytes must stay
// as they are until the file is served no more (an empty name) and its handles are closed.
// For fuzzing, where every input would otherwise go through a file.
void ServeFromMemory(const std::string& name, const uint8_t* bytes, size_t size);

// Whether files opened from now on read through a buffer (the default) or straight from the
// kernel, for tests and benchmarks that compare the two.
void SetReadBuffering(bool on);

}  // namespace dosfile
