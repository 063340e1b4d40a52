// A replay as an animated GIF: the frames of gif_frames.h, 320 x 200 in the game's 256 colours
// exactly, looping, the first frame's retrace noted in a comment, written by the machine's GIF
// encoder (platform/encoders/encoders.h) into the program's file system.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class GifWriter {
 public:
  GifWriter();
  ~GifWriter();
  // Creates `path` (relative to the current folder); false with one line in `error`.
  bool Open(const std::string& path, std::string* error);
  // Only the retraces from `from` up to `to` (-1: the end) go into the GIF.
  void SetStretch(int64_t from, int64_t to);
  // What the machine calls with the retraces it shows (platform::HostOptions::shownRetraces).
  std::function<void(int64_t retrace, int64_t count, const uint8_t* frame, const uint8_t* colours,
                     bool picture)>
  Observer();
  // Writes the last frame and ends the file; true when all was written, or nothing was opened.
  bool Close(std::string* error);

 private:
  struct State;
  std::shared_ptr<State> state_;
};
