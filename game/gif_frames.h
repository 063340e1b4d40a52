// The frames of a replay's GIF, whoever encodes them (giflib natively, an encoder of the page's
// in the browser): what the display shows at every second retrace of the part a replay shows,
// each held 2 or 3 hundredths of a second as the real clock asks (two retraces are 2.854
// hundredths), a frame that shows nothing new merged into the delay of the one before. Both
// encoders are given the same frames, so the page's GIF is the native one's picture for picture.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

// One frame as it goes into the file: a box of colour indices, where `transparent` (when not
// -1) leaves what the frame before showed, drawn over what was there.
struct GifFrame {
  bool first = false;  // the file's first frame: its colours are the file's own
  int left = 0, top = 0, width = 0, height = 0;
  const uint8_t* indices = nullptr;  // width x height, row by row
  int transparent = -1;
  // 768 eight-bit values: the first frame's (the file's colours), or a later frame's own when
  // they differ from the file's; nullptr for a later frame in the file's colours.
  const uint8_t* colours = nullptr;
  int delay = 0;  // hundredths of a second, at least 2
};

class GifFrames {
 public:
  // `wholeFrames`: every frame covers the whole picture, for an encoder that places no boxes.
  GifFrames(bool wholeFrames, std::function<void(const GifFrame&)> write);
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
  std::function<void(const GifFrame&)> write_;
  bool started_ = false;
  int64_t origin_ = 0;
  bool pendingKept_ = false;  // `pending_` waits for its delay to be known
  Picture pending_;
  int64_t pendingDelay_ = 0;
  bool anyWritten_ = false;
  Picture written_;  // the last frame written, for writing only what changed
  std::vector<uint8_t> fileColours_;
};
