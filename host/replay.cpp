// What the program learns of a replay it runs in, and what it notes in a recording being made.
#include "host/replay.h"

#include "platform/machine/platform.h"
#include "platform/run/key_script.h"
#include "platform/run/recorder.h"

namespace host {

// A run is a replay when the current machine's options carry a key script. The functions here ask
// HasCurrent() first, because they may be called with no machine set; they then answer false,
// none, "" or 0, or do nothing.
bool Replaying() { return platform::HasCurrent() && !platform::Current().Options().replayScript.empty(); }

std::optional<int16_t> ReplayRecord() {
  // Replaying() also vouches for a current machine, so the Current() call below it needs no check
  // of its own.
  if (!Replaying()) return std::nullopt;
  const std::optional<int>& record = platform::Current().Options().replayRecord;
  if (!record) return std::nullopt;
  return static_cast<int16_t>(*record);
}

void NoteRecordInRecording(int16_t record) {
  if (platform::HasCurrent()) platform::Current().NoteInRecording(platform::RecordLine(record));
}

std::string RecordingSoFar() { return platform::HasCurrent() ? platform::Current().RecordingSoFar() : ""; }

int64_t RetracesSoFar() { return platform::HasCurrent() ? platform::Current().Retraces() : 0; }

void OfferPlayedGame(const std::string& recording) {
  if (platform::HasCurrent()) platform::Current().OfferPlayedGame(recording);
}

void NoteGameStarts(bool playersGame) {
  if (platform::HasCurrent()) platform::Current().MarkGameStart(playersGame);
}

}  // namespace host
