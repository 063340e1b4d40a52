// Which frames a replay's GIF holds, for how long, and what of each goes into the file.
#include "game/gif_frames.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/machine/platform.h"

namespace {

constexpr int kWidth = 320, kHeight = 200, kPixels = kWidth * kHeight;

uint8_t Eight(uint8_t six) { return static_cast<uint8_t>(((six & 63) << 2) | ((six & 63) >> 4)); }

std::vector<uint8_t> EightBit(const std::vector<uint8_t>& six) {
  std::vector<uint8_t> eight(six.size());
  std::transform(six.begin(), six.end(), eight.begin(), Eight);
  return eight;
}

}  // namespace

int64_t GifFrames::HundredthsBefore(int64_t k) {
  // Two retraces are 200,000 / 70,086 hundredths; rounded to the nearest.
  return (k * 200000 * platform::kTicksPerRetrace / 1000 + platform::kTicksPerSecond / 2) /
         platform::kTicksPerSecond;
}

GifFrames::GifFrames(bool wholeFrames, std::function<void(const platform::GifFrame&)> write)
    : wholeFrames_(wholeFrames), write_(std::move(write)) {}

GifFrames::Picture GifFrames::Black() {
  return {std::vector<uint8_t>(kPixels, 0), std::vector<uint8_t>(768, 0)};
}

void GifFrames::Write(const Picture& picture, int64_t delay) {
  const bool first = !anyWritten_;
  if (first) fileColours_ = picture.colours;
  const bool sameColours = !first && picture.colours == written_.colours;
  // Only the box that changed, when the colours are the same; everything when they are not.
  int left = 0, top = 0, right = kWidth - 1, bottom = kHeight - 1;
  if (sameColours && !wholeFrames_) {
    left = kWidth, top = kHeight, right = -1, bottom = -1;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (picture.pixels[y * kWidth + x] != written_.pixels[y * kWidth + x]) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    if (right < 0) left = top = right = bottom = 0;  // a delay of its own after a merge cut short
  }
  const int w = right - left + 1, h = bottom - top + 1;
  // Pixels that stay as they were are written as a colour the box does not use, made
  // transparent, so that they pack into long runs: the picture shown is exactly the same.
  std::vector<uint8_t> box(static_cast<size_t>(w) * h);
  bool used[256] = {};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t v = picture.pixels[(top + y) * kWidth + left + x];
      box[static_cast<size_t>(y) * w + x] = v;
      used[v] = true;
    }
  int clear = -1;
  if (sameColours) {
    for (int i = 0; i < 256 && clear < 0; ++i)
      if (!used[i]) clear = i;
  }
  if (clear >= 0) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int at = (top + y) * kWidth + left + x;
        if (picture.pixels[at] == written_.pixels[at])
          box[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(clear);
      }
  }
  std::vector<uint8_t> colours;
  if (first || picture.colours != fileColours_) colours = EightBit(picture.colours);
  platform::GifFrame out;
  out.first = first;
  out.left = left, out.top = top, out.width = w, out.height = h;
  out.indices = box.data();
  out.transparent = clear;
  out.colours = colours.empty() ? nullptr : colours.data();
  out.delay = static_cast<int>(std::min<int64_t>(delay, 65535));
  write_(out);
  written_ = picture;
  anyWritten_ = true;
}

void GifFrames::Hold(int64_t retrace, int64_t count, const uint8_t* frame, const uint8_t* colours,
                     bool shown) {
  if (!started_) {
    started_ = true;
    origin_ = retrace;
  }
  // The held retraces in this stretch: every second one from the first.
  const int64_t first = retrace + ((retrace - origin_) & 1);
  if (first >= retrace + count) return;
  const int64_t kFirst = (first - origin_) / 2;
  const int64_t kEnd = (retrace + count - 1 - origin_) / 2 + 1;
  const int64_t delay = HundredthsBefore(kEnd) - HundredthsBefore(kFirst);
  Picture now = Black();
  if (shown) {
    std::memcpy(now.pixels.data(), frame, kPixels);
    std::memcpy(now.colours.data(), colours, 768);
  }
  if (pendingKept_ && now == pending_) {
    pendingDelay_ += delay;
    return;
  }
  if (pendingKept_) Write(pending_, pendingDelay_);
  pending_ = std::move(now);
  pendingDelay_ = delay;
  pendingKept_ = true;
}

void GifFrames::Finish() {
  // The last frame, unless nothing of it was ever shown.
  if (pendingKept_ && pendingDelay_ > 0) Write(pending_, pendingDelay_);
  pendingKept_ = false;
  if (!anyWritten_) Write(Black(), 2);
}
