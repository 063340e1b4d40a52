// PNG files of what a display shows, for screenshots and picture conversion.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// `rgb` is width x height pixels, 3 bytes each, rows top first. False with `error` set on failure.
bool WritePng(const std::string& path, const uint8_t* rgb, int width, int height, std::string* error);
// How many WritePng calls have failed since the program started: a program whose machine takes
// screenshots learns from it whether each was written.
int PngWriteFailures();
// Counts a picture that was due but never came to be written (a screenshot the run did not reach).
void CountPngNotWritten();

}  // namespace platform
