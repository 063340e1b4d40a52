// The frames of a replay's GIF, whoever encodes them (platform/encoders/encoders.h): what the
// display shows at every second retrace of the part a replay shows, each held 2 or 3
// hundredths of a second as the real clock asks (two retraces are 2.854 hundredths), a frame
// that shows nothing new merged into the delay of the one before. Every encoder is given the
// same frames, so the page's GIF is the native one's picture for picture.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/encoders/encoders.h"

class GifFrames {
 public:
  // `wholeFrames`: every frame covers the whole picture, for an encoder that places no boxes.
  GifFrames(bool wholeFrames, std::function<void(const platform::GifFrame&)> write);
  // What the machine shows: `count` retraces from `retrace` on (platform::HostOptions::shownRetraces).
  void Hold(int64_t retrace, int64_t count, const uint8_t* frame, const uint8_t* colours, bool picture);
  // Writes the frame still held; a run that showed nothing is one black frame.
  void Finish();
  // The first held retrace, once anything was shown.
  int64_t Origin() const { return origin_; }

  // The hundredths of a second from the first held retrace to the start of held frame `k`.
  static int64_t HundredthsBefore(int64_t k);

 private:
  struct Picture {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> colours;  // six-bit, as the colour table holds them
    bool operator==(const Picture&) const = default;
  };
  static Picture Black();
  void Write(const Picture& picture, int64_t delay);

  bool wholeFrames_;
  std::function<void(const platform::GifFrame&)> write_;
  bool started_ = false;
  int64_t origin_ = 0;
  bool pendingKept_ = false;  // `pending_` waits for its delay to be known
  Picture pending_;
  int64_t pendingDelay_ = 0;
  bool anyWritten_ = false;
  Picture written_;  // the last frame written, for writing only what changed
  std::vector<uint8_t> fileColours_;
};
