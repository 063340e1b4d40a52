// Recording a run as it is played: its typed keys as a key script, one "RETRACE KEY" a line at
// the retrace the program took each key, after a first line with the start time. Replayed with
// --headless --keys, it gives the same run.
#pragma once
#include <string>

#include "platform/platform.h"

namespace platform {

// Creates `path` and writes its first line; the observer writes each typed key the machine
// takes and flushes it, so a run that ends any way at all keeps what was played. Null with
// `error` set when the file cannot be written.
Machine::InputObserver StartRecording(const std::string& path, double startTime, std::string* error);

}  // namespace platform
