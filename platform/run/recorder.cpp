// The key script a run writes of itself.
#include "platform/run/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/command_line/program_name.h"
#include "platform/command_line/quoted_field.h"
#include "platform/dos/posix_io.h"
#include "platform/run/key_script.h"

namespace platform {
namespace {

int& RecordingFailures() {
  static int failures = 0;
  return failures;
}

struct Recording {
  std::string path;
  int fd = -1;
  off_t whole = 0;  // the bytes of the whole lines written so far
  bool failed = false;

  ~Recording() {
    if (fd >= 0) ::close(fd);
  }

  // False, with the reason in `error`, when the line could not be written out. A line cut
  // short (a disk that fills) is taken back, so that the file holds whole lines only and stays
  // a recording that plays to where it stopped.
  bool Put(const std::string& line, std::string* error) {
    const std::string text = line + "\n";
    errno = 0;
    const size_t written = WriteFully(fd, text.data(), text.size());
    if (written == text.size()) {
      whole += static_cast<off_t>(written);
      return true;
    }
    const int reason = errno != 0 ? errno : ENOSPC;
    if (written > 0 && ::ftruncate(fd, whole) == 0) ::lseek(fd, whole, SEEK_SET);
    *error = "--record " + QuotedName(path) + ": cannot write (" + std::strerror(reason) + ")";
    return false;
  }

  void Write(const std::string& line) {
    if (failed) return;
    std::string error;
    if (!Put(line, &error)) {
      // Said once; the run goes on, what was written before stays a valid script, and the
      // run's status says the recording is not whole.
      failed = true;
      ++RecordingFailures();
      std::fprintf(stderr, "%s: %s; the recording stops here\n", ProgramName().c_str(), error.c_str());
      std::fflush(stderr);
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

int RecordingWriteFailures() { return RecordingFailures(); }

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
  recording->fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  if (recording->fd < 0) {
    if (error) *error = "--record " + QuotedName(path) + ": cannot write (" + std::strerror(errno) + ")";
    return nullptr;
  }
  std::string reason;
  if (!recording->Put(VersionLine(), &reason) || !recording->Put(StartTimeLine(startTime), &reason)) {
    if (error) *error = reason;
    return nullptr;
  }
  Recordings().push_back(recording);
  return [recording](int64_t retrace, const InputEvent& event) { recording->Observe(retrace, event); };
}

}  // namespace platform
