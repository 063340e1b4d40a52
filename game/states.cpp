// The program's spine: start-up, the loop over the states, and the orderly shutdown.
#include <cstdio>

#include "fb/fb.h"
#include "game/globals.h"
#include "game/menu.h"
#include "game/pictures.h"
#include "game/play.h"
#include "game/record.h"
#include "game/record_game.h"
#include "game/screen.h"
#include "game/states.h"
#include "game/title.h"
#include "host/keys_clock.h"
#include "host/program_end.h"
#include "host/random.h"
#include "host/replay.h"
#include "platform/command_line/options.h"

namespace {

// The heap the host keeps for itself; the rest goes to the library's blocks.
constexpr int32_t kKeepHeapBytes = 65536;
constexpr int16_t kGraphicsMode = 19;
constexpr int16_t kTextMode = 3;

State Step(State s) {
  switch (s) {
    case State::StartUp: return StartUp();
    case State::Title: return Title();
    case State::MenuEnter: return MenuEnter();
    case State::MenuFrame: return MenuFrame();
    case State::GameStart: return GameStart();
    case State::PlayFrame: return PlayFrame();
    case State::GameEnd: return GameEnd();
    case State::Shutdown: Shutdown();
  }
  Shutdown();
}

}  // namespace

State StartUp() {
  if (FbOpen(kKeepHeapBytes) == 0) {
    // Nothing has been shown and no file touched; the display keeps the mode it had.
    std::fputs("giftrelay: cannot start: not enough DOS memory for the 64 KB frame buffer\n", stderr);
    std::fflush(stderr);
    host::EndProgram(platform::kExitStartFailure);
  }
  FbSetMode(kGraphicsMode);
  FbClear();
  host::SeedRandom(host::SecondsTimer());
  LoadRecord();
  // A recording of this run says what record it started with, so that a replay plays against it.
  host::NoteRecordInRecording(G.Record);
  return State::Title;
}

void Shutdown() {
  SaveRecord();
  FreeSprites();
  FbSetMode(kTextMode);
  FbClose();
  host::EndProgram(platform::kExitOk);
}

void RunStates() {
  State s = State::StartUp;
  try {
    for (;;) {
      s = Step(s);
      // Checked between states too, so that every state, not only the frames, ends soon.
      StopIfQuitAsked();
    }
  } catch (const QuitFromOutside&) {
    if (s == State::StartUp) host::EndProgram(platform::kExitOk);  // the library never opened
    if (PlayerGameUnderWay()) {
      const int16_t before = G.Record;
      CountGameForRecord();
      if (G.Record != before) {
        SaveRecord([] { KeepRecordGame(true); });
      }
    }
    Shutdown();
  }
}
