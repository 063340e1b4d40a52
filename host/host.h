// The services the game and the library take from their host: typed keys, the clock, waiting,
// random numbers, the record file of 16-bit integers, heap sizing and the end of the program.
#pragma once
#include <cstdint>
#include <optional>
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
// it. Read opens an existing file for reading only, ReadWrite for reading and writing at byte
// positions. Neither makes a file: a new one is made whole by WriteFileWhole, so that no name
// ever holds a half-made file. A missing file is Missing; a link to nowhere is DanglingLink.
// Unless Opened, errno tells why and the other calls do nothing.
enum class RecordAccess { Read, ReadWrite };
enum class RecordOpen { Opened, Missing, DanglingLink, NotAFile, Failed };
RecordOpen OpenRecordFile(const std::string& name, RecordAccess access);
// Waits for the advisory lock (flock) on the open file, which CloseFile gives up: programs that
// read, compare and write the file under it never undo each other's writes. False when the
// file system keeps no such locks.
bool LockFile();
// Back to offset 0.
bool RewindFile();
// Reads 2 bytes little-endian at the current position and advances by 2. At end of file the
// value is left as it was (so a fresh empty file leaves the caller's start value); a single
// byte before the end is taken as the low byte with the high byte 0. False when no byte was read.
bool ReadInt16(int16_t* value);
// False when the bytes could not be written.
bool WriteInt16(int16_t value);
// Puts what was written on the disk; false when that fails or no file is open.
bool SyncFile();
void CloseFile();
bool RecordFileOpen();

// Makes the file `name` hold exactly `bytes`, or leaves the name as it was: the bytes are
// written to a temporary file in the same folder and put on the disk (fsync) before that file
// takes the name, so a full disk, a crash or a kill never leaves a part of them under it.
// CreateOnly never replaces anything the name holds (not even a link to nowhere): Exists then.
// Replace puts the new file in place of what the name held (a link itself, not its target).
// Unless Written, errno tells why.
enum class WholeFileMode { CreateOnly, Replace };
enum class WholeFile { Written, Exists, Failed };
WholeFile WriteFileWhole(const std::string& name, const std::string& bytes, WholeFileMode mode);

// A word on how the game stands ("paused"; "" for none), for the machine to show beside the
// program's title (a window's title bar). The picture is not touched.
void ShowStatus(const std::string& status);

// Replays. A replay plays a recording's keys; it must leave the watcher's record file alone.
bool Replaying();
// The record the replayed recording started with, when its header gives one.
std::optional<int16_t> ReplayRecord();
// Notes the record the run starts with in the recording being made (none: nothing).
void NoteRecordInRecording(int16_t record);
// The program's game starts: where a replay begins to show the run.
void NoteGameStarts();
// The run so far as a recording (every run keeps one), and the retraces it has lasted.
std::string RecordingSoFar();
int64_t RetracesSoFar();
// A game the player played has ended and `recording` replays it: the machine may offer it.
void OfferPlayedGame(const std::string& recording);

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
