// The record file: one file, open at most one at a time, read and written two bytes at a time.
#pragma once
#include <cstdint>
#include <string>

namespace recordfile {

// Only a regular file is opened (an existing link to one is followed); a pipe, a device, a
// socket or a folder of that name is refused without waiting on it. Read opens an existing
// file for reading only, ReadWrite for reading and writing at byte positions. Neither makes a
// file: a new one is made whole by WriteFileWhole (game/whole_file.h), so that no name ever
// holds a half-made file. A missing file is Missing; a link to nowhere is DanglingLink. Unless
// Opened, errno tells why and the other calls do nothing. Opening closes the file open before.
enum class Access { Read, ReadWrite };
enum class Opening { Opened, Missing, DanglingLink, NotAFile, Failed };
Opening Open(const std::string& name, Access access);
// Waits for the advisory lock (flock) on the open file, which Close gives up: programs that
// read, compare and write the file under it never undo each other's writes. False when the
// file system keeps no such locks.
bool Lock();
// Back to offset 0.
bool Rewind();
// Reads 2 bytes little-endian at the current position and advances by 2. At end of file the
// value is left as it was (so a fresh empty file leaves the caller's start value); a single
// byte before the end is taken as the low byte with the high byte 0. False when no byte was read.
bool ReadInt16(int16_t* value);
// False when the bytes could not be written.
bool WriteInt16(int16_t value);
// Puts what was written on the disk; false when that fails or no file is open.
bool Sync();
void Close();
bool IsOpen();

}  // namespace recordfile
