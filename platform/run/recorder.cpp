// The key script a run writes of itself.
#include "platform/run/recorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/run/key_script.h"

namespace platform {
namespace {

// Writes a run's input out as a key script while it is played. StartRecording opens the file, puts
// the header and returns an observer that owns the Recording; the file closes when the last copy
// of that observer goes. Each event passes through RecordingLine for its text, then Write. The
// list in Recordings holds weak pointers, so NoteInRecordings reaches the live files without
// keeping one open.
struct Recording {
  std::string path;
  std::FILE* file = nullptr;
  bool failed = false;

  ~Recording() {
    if (file) std::fclose(file);
  }

  // False, with the reason in `error`, when the line could not be written out.
  bool Put(const std::string& line, std::string* error) {
    // The flush is checked too: fprintf may only fill the buffer, and a full disk then shows up
    // here.
    if (std::fprintf(file, "%s\n", line.c_str()) >= 0 && std::fflush(file) == 0) return true;
    *error = "--record " + path + ": cannot write (" + std::strerror(errno) + ")";
    return false;
  }

  void Write(const std::string& line) {
    if (failed) return;
    std::string error;
    if (!Put(line, &error)) {
      // Said once; the run goes on, and what was written before stays a valid script.
      failed = true;
      std::fprintf(stderr, "%s; the recording stops here\n", error.c_str());
    }
  }

  void Observe(int64_t retrace, const InputEvent& event) {
    std::string line;
    if (RecordingLine(retrace, event, &line)) Write(line);
  }
};

std::vector<std::weak_ptr<Recording>>& Recordings() {
  static std::vector<std::weak_ptr<Recording>> recordings;
  return recordings;
}

}  // namespace

bool RecordingLine(int64_t retrace, const InputEvent& event, std::string* line) {
  const std::string at = std::to_string(retrace);
  if (event.kind == InputEvent::Kind::kQuit) {
    *line = at + " Quit";
    return true;
  }
  if (event.kind != InputEvent::Kind::kTyped) return false;
  // A key without a name becomes a '#' line, such as "# 120: a key ...", which ParseKeyScript
  // skips; as an event line it would make the whole script fail.
  std::string name;
  *line = NameOfTyped(event.typed, &name) ? at + " " + name
                                          : "# " + at + ": a key that has no name in a key script";
  return true;
}

void NoteInRecordings(const std::string& line) {
  std::vector<std::weak_ptr<Recording>>& recordings = Recordings();
  std::erase_if(recordings, [](const std::weak_ptr<Recording>& r) { return r.expired(); });
  for (const std::weak_ptr<Recording>& weak : recordings)
    if (std::shared_ptr<Recording> recording = weak.lock()) recording->Write(line);
}

Machine::InputObserver StartRecording(const std::string& path, double startTime, std::string* error) {
  auto recording = std::make_shared<Recording>();
  recording->path = path;
  recording->file = std::fopen(path.c_str(), "w");
  if (recording->file == nullptr) {
    if (error) *error = "--record " + path + ": cannot write (" + std::strerror(errno) + ")";
    return nullptr;
  }
  std::string reason;
  // The version line goes first because ParseKeyScript refuses it on any later line. A failure
  // here drops the only owner, which closes the file.
  if (!recording->Put(VersionLine(), &reason) || !recording->Put(StartTimeLine(startTime), &reason)) {
    if (error) *error = reason;
    return nullptr;
  }
  Recordings().push_back(recording);
  return [recording](int64_t retrace, const InputEvent& event) { recording->Observe(retrace, event); };
}

}  // namespace platform
