// The run's trace: one JSON object a line at the end of every menu and play frame.
#pragma once
#include <string>

// False, with `error` set, when the file cannot be created.
bool OpenTrace(const std::string& path, std::string* error);
// False when the trace could not be written whole (said once on standard error when first seen).
bool CloseTrace();
// Writes the line for the frame that just ended in `state` ("MenuFrame" or "PlayFrame");
// nothing when no trace is open.
void TraceFrame(const char* state);

// The line itself, without its newline: for tests.
std::string TraceLine(const char* state, long long retrace);
