// A replay as an animated GIF (Debian's giflib): what the display shows, 320 x 200 in the
// game's 256 colours exactly, every second retrace of the part a replay shows, looping. A GIF's
// delays are in hundredths of a second, and browsers slow any delay under 2 down, so each
// frame is held 2 or 3 hundredths, as the real clock asks (two retraces are 2.854 hundredths),
// keeping the animation within a hundredth of real time; a frame that shows nothing new is
// merged into the delay of the one before. The first frame's retrace is noted in a comment.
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
  // What the machine calls with the retraces it shows (platform::HostOptions::shownRetraces).
  std::function<void(int64_t retrace, int64_t count, const uint8_t* frame, const uint8_t* colours,
                     bool picture)>
  Observer();
  // Writes the last frame and ends the file; true when all was written, or nothing was opened.
  bool Close(std::string* error);

  // The hundredths of a second from the first held retrace to the start of held frame `k`.
  static int64_t HundredthsBefore(int64_t k);

 private:
  struct State;
  std::shared_ptr<State> state_;
};
