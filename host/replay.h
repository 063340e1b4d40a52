// What the program learns of a replay it runs in, and what it notes in a recording being made.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace host {

// Replays. A replay plays a recording's keys; it must leave the watcher's record file alone.
bool Replaying();
// The record the replayed recording started with, when its header gives one.
std::optional<int16_t> ReplayRecord();
// Notes the record the run starts with in the recording being made (none: nothing).
void NoteRecordInRecording(int16_t record);
// The program's game starts (the player's, or a demo): where a replay begins to show the run.
void NoteGameStarts(bool playersGame);
// The run so far as a recording (every run keeps one), and the retraces it has lasted.
std::string RecordingSoFar();
int64_t RetracesSoFar();
// A game the player played has ended and `recording` replays it: the machine may offer it.
void OfferPlayedGame(const std::string& recording);

}  // namespace host
