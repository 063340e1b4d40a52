// Recording a run as it is played: its typed keys as a key script, one "RETRACE KEY" a line at
// the retrace the program took each key, after a header of the recording's version and the
// start time (and what the program notes of its own, such as the record the run started with). Replayed with
// --headless --keys, it gives the same run.
#pragma once
#include <string>

#include "platform/machine/platform.h"

namespace platform {

// Creates `path` and writes its first line; the observer writes each typed key the machine
// takes and flushes it, so a run that ends any way at all keeps what was played. Null with
// `error` set when the file cannot be written.
Machine::InputObserver StartRecording(const std::string& path, double startTime, std::string* error);

// How many recordings have stopped because they could not be written (a full disk): the run's
// status then says the recording is not whole.
int RecordingWriteFailures();

// The line a recording gives `event` taken at `retrace`; false for input it does not keep
// (scan codes, the pointer).
bool RecordingLine(int64_t retrace, const InputEvent& event, std::string* line);

// Writes the header line `line` into the recordings being made now (none: nothing). The
// program notes what its run starts from before its first wait, so the line comes before the keys.
void NoteInRecordings(const std::string& line);

}  // namespace platform
