// The services the game and the library take from their host: typed keys, the clock, waiting,
// random numbers, the record file of 16-bit integers, heap sizing and the end of the program.
#pragma once
#include <cstdint>
#include <string>

namespace host {

// Ends the program: thrown by EndProgram and by the overflow stop, caught where the run began
// (the program envelope, FbRunProgram), which returns `status` as the exit status. Nothing
// deeper catches it.
struct ProgramEnd {
  int status;
};

// Keys. "" when none is waiting; otherwise 1 character, or "\0" + scan code for extended keys.
std::string PollKey();
std::string UpperCase(const std::string& s);
// Takes every key waiting in the queue, so that the next key read is one typed after this.
void DropQueuedKeys();

// Seconds since midnight, in hundredths, from the machine's clock; falls back to 0 at midnight.
float SecondsTimer();
// n > 0: n seconds or until a key is queued; n = 0: until a key is queued. The key stays queued.
void SleepOrKey(int32_t seconds);

// The program is where, without another key, it would only repeat itself (`where` says where,
// for the one line of a run that ends there): a scripted run whose keys are all spent ends
// here with the run-limit status; any other run goes on at once.
void AtRest(const std::string& where);

// Uniform in [0, 1): never 1.0, also once stored as a single.
float Random();
void SeedRandom(double seed);

// The record file, file number 1. Only a regular file is opened (an existing link to one is
// followed); a pipe, a device, a socket or a folder of that name is refused without waiting on
// it. Read opens an existing file for reading only. ReadWrite opens it for reading and writing
// at byte positions, and creates a missing one as a new file: never through a link, never in
// place of something else. Unless Opened, errno tells why and the other calls do nothing.
enum class RecordAccess { Read, ReadWrite };
enum class RecordOpen { Opened, Missing, NotAFile, Failed };
RecordOpen OpenRecordFile(const std::string& name, RecordAccess access);
// Reads 2 bytes little-endian at the current position and advances by 2. At end of file the
// value is left as it was (so a fresh empty file leaves the caller's start value); a single
// byte before the end is taken as the low byte with the high byte 0.
void ReadInt16(int16_t* value);
// False when the bytes could not be written.
bool WriteInt16(int16_t value);
// Puts what was written on the disk; false when that fails or no file is open.
bool SyncFile();
void CloseFile();
bool RecordFileOpen();

// Heap bookkeeping over the emulated DOS memory.
int32_t HostFreeMemory();
int32_t ReserveMemory(int32_t delta);

// Closes open files and ends the program with `status` (throws ProgramEnd).
[[noreturn]] void EndProgram(int status = 0);
// "Overflow" on standard error, then the end with the overflow status.
[[noreturn]] void OverflowStop();

// The game's 16-bit signed arithmetic: a result outside -32768..32767 is the overflow stop.
int16_t Add16(int32_t a, int32_t b);
int16_t Sub16(int32_t a, int32_t b);
int16_t Mul16(int32_t a, int32_t b);
int16_t To16(int64_t v);  // checked narrowing

// Back to a fresh program's host state (random seed, record file closed), for tests.
void ResetHost();

}  // namespace host
