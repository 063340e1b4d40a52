// Writing a replay's frames, with whichever GIF encoder the machine has.
#include "game/gif_writer.h"

#include <string>

#include "game/gif_frames.h"
#include "platform/encoders/encoders.h"

// Joins the frame chooser to the encoder's file: frames passed to Hold come back through the
// lambda, which writes them out. The lambda captures `this`, so a State must stay where it was
// made.
struct GifWriter::State {
  platform::GifFileHandle file;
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

bool GifWriter::Open(const std::string& path, std::string* error) {
  state_->file = platform::CreateGif(path, error);
  return state_->file != nullptr;
}

std::function<void(int64_t, int64_t, const uint8_t*, const uint8_t*, bool)> GifWriter::Observer() {
  // The returned function shares ownership of the State, so it can outlive the writer; once Close
  // has reset `file`, its calls do nothing.
  std::shared_ptr<State> state = state_;
  return [state](int64_t retrace, int64_t count, const uint8_t* frame, const uint8_t* colours, bool picture) {
    if (state->file) state->frames.Hold(retrace, count, frame, colours, picture);
  };
}

bool GifWriter::Close(std::string* error) {
  State& s = *state_;
  if (!s.file) return true;
  // Must come before FinishGif: it sends the frame still held through the lambda, which needs
  // `file` open.
  s.frames.Finish();
  const bool written = platform::FinishGif(*s.file, error);
  // Makes a later Close, such as the destructor's, return true at once.
  s.file.reset();
  return written;
}
