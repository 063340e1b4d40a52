// The services the game and the library take from their host: typed keys, the clock, waiting,
// random numbers, replays, heap sizing and the end of the program.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace host {

// Ends the program: thrown by EndProgram (the game's overflow stop too), caught where the run
// began (the program envelope, FbRunProgram), which returns `status` as the exit status.
// Nothing deeper catches it.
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

// Closes the open DOS files and ends the program with `status` (throws ProgramEnd).
[[noreturn]] void EndProgram(int status = 0);

// Back to a fresh program's host state (the random seed), for tests.
void ResetHost();

}  // namespace host
