// Writing a replay's frames, with whichever GIF encoder the machine has.
#include "game/gif_writer.h"

#include <algorithm>
#include <string>

#include "game/gif_frames.h"
#include "platform/encoders/encoders.h"

// Clips the retraces the machine reports to a chosen stretch, merges them into frames, and appends
// each finished frame to the open file. The writer and its observers share one state, whose frame
// callback captures its address, so it must stay where it was made. Closing drops the file, after
// which later calls do nothing.
struct GifWriter::State {
  platform::GifFileHandle file;
  int64_t from = 0, to = -1;
  GifFrames frames{platform::GifTakesOnlyWholeFrames(), [this](const platform::GifFrame& f) {
                     // The first held retrace, which the first frame knows.
                     const std::string note =
                         f.first ? "giftrelay retrace " + std::to_string(frames.Origin()) : "";
                     if (file) platform::PutGifFrame(*file, f, note);
                   }};
};

GifWriter::GifWriter() : state_(std::make_shared<State>()) {}
GifWriter::~GifWriter() {
  std::string ignored;
  Close(&ignored);
}

void GifWriter::SetStretch(int64_t from, int64_t to) {
  state_->from = from;
  state_->to = to;
}

bool GifWriter::Open(const std::string& path, std::string* error) {
  state_->file = platform::CreateGif(path, error);
  return state_->file != nullptr;
}

std::function<void(int64_t, int64_t, const uint8_t*, const uint8_t*, bool)> GifWriter::Observer() {
  // This copy keeps the state alive for an observer that outlasts the writer.
  std::shared_ptr<State> state = state_;
  return [state](int64_t retrace, int64_t count, const uint8_t* frame, const uint8_t* colours, bool picture) {
    if (!state->file) return;
    const int64_t begin = std::max(retrace, state->from);
    // `to` is exclusive: with a stretch of 104 to 108, 10 retraces from 100 become 4 from 104.
    const int64_t end = state->to < 0 ? retrace + count : std::min(retrace + count, state->to);
    if (begin < end) state->frames.Hold(begin, end - begin, frame, colours, picture);
  };
}

bool GifWriter::Close(std::string* error) {
  State& s = *state_;
  if (!s.file) return true;
  // The frame still held goes out through the callback, so this must come before the file is
  // ended.
  s.frames.Finish();
  const bool written = platform::FinishGif(*s.file, error);
  s.file.reset();
  return written;
}
