// A game: its set-up, one frame with the player's keys or the demo pilot, and its end.
#include "game/play.h"

#include "fb/fb.h"
#include "game/geometry.h"
#include "game/gifts.h"
#include "game/globals.h"
#include "game/keys.h"
#include "game/map.h"
#include "game/numbers.h"
#include "game/pictures.h"
#include "game/record.h"
#include "game/record_game.h"
#include "game/scene.h"
#include "game/screen.h"
#include "game/states.h"
#include "game/trace.h"
#include "host/keys_clock.h"
#include "host/replay.h"

namespace {

constexpr int16_t kPilotPatience = 3;  // the pilot moves when the cooldown is above this
constexpr int16_t kMaxCooldown = 5;

// A demo left alone ends by itself after 5 minutes of play, as a key would end it: an idle
// menu then goes on from demo to demo for ever, and no demo's Delivered runs into its limit.
constexpr int32_t kDemoRetraces = 21026;  // 5 minutes at 70.086 retraces a second

bool gGameUnderWay = false;
int32_t gDemoFramesShown = 0;
int64_t gLastPlayedGameStart = -1;
std::vector<PlayedGame> gPlayedGames;

void ClearPlaySlots() {
  for (int slot = 0; slot < kPlaySlots; ++slot) G.Gifts[slot].kind = 0;
}

void MoveGifts() {
  // The bound is read once: a level rise brings its new slot in from the next frame.
  const int16_t last = G.Level;
  for (int16_t slot = 0; slot <= last; ++slot) {
    if (G.Gifts[slot].kind != 0) {
      DrawObject(slot, 0);
      MoveObject(slot);
      DrawObject(slot, 1);
    } else {
      SpawnObject(slot, kPlayStartY);
    }
  }
}

void PlayerKeys() {
  if (G.KeyText == kLeftKey && G.ElfLane != 0 && G.Paused == 0) {
    MoveElf(Sub16(G.ElfLane, 1));
  } else if (G.KeyText == kRightKey && G.ElfLane != kLastLane && G.Paused == 0) {
    MoveElf(Add16(G.ElfLane, 1));
  } else if (host::UpperCase(G.KeyText) == "P") {
    // Period behaviour, kept on purpose: the pause is a word that is 0 or -1 (every bit set) and
    // a bitwise not flips it, so the trace shows -1 while paused, not 1.
    G.Paused = static_cast<int16_t>(~G.Paused);
    host::ShowStatus(G.Paused != 0 ? "paused" : "");
    host::ShowMark(G.Paused != 0 ? "Paused" : "");
  }
}

}  // namespace

bool PlayerGameUnderWay() { return gGameUnderWay; }

void CountGameForRecord() {
  if (G.Record < G.Delivered && G.DemoMode == 0) G.Record = G.Delivered;
  if (gGameUnderWay && !gPlayedGames.empty()) {
    PlayedGame& game = gPlayedGames.back();
    game.delivered = G.Delivered;
    game.level = G.Level;
    game.over = host::RetracesSoFar();
  }
  gGameUnderWay = false;
}

void ResetPlayState() {
  gGameUnderWay = false;
  gDemoFramesShown = 0;
  gLastPlayedGameStart = -1;
  gPlayedGames.clear();
}

int64_t LastPlayedGameStart() { return gLastPlayedGameStart; }

const std::vector<PlayedGame>& PlayedGames() { return gPlayedGames; }

void NoteRunEnd() {
  if (gPlayedGames.empty() || gPlayedGames.back().end >= 0) return;
  gPlayedGames.back().delivered = G.Delivered;
  gPlayedGames.back().level = G.Level;
}

void RunPilot() {
  G.PilotTargetX = 0;
  G.PilotTargetY = 0;
  // The lowest gift inside the bounce stretch; a tie keeps the earlier slot, and each gift is
  // compared with the rounded y already taken.
  for (int slot = 0; slot < kPlaySlots; ++slot) {
    const Gift& g = G.Gifts[slot];
    if (g.kind != 0 && g.y > G.PilotTargetY && g.x > kStretchStartX && g.x < kStretchEndX) {
      G.PilotTargetX = RoundToInt16(g.x);
      G.PilotTargetY = RoundToInt16(g.y);
    }
  }
  // With no target, x is 0 and the lane is -1: the pilot walks the elf to lane 0.
  const int16_t target = static_cast<int16_t>(Sub16(G.PilotTargetX, kElfX0) / kLaneWidth);
  if (target > G.ElfLane) {
    if (G.ElfLane != kLastLane && G.PilotCooldown > kPilotPatience) {
      MoveElf(Add16(G.ElfLane, 1));
      G.PilotCooldown = 0;
    }
  } else if (target < G.ElfLane) {
    if (G.ElfLane != 0 && G.PilotCooldown > kPilotPatience) {
      MoveElf(Sub16(G.ElfLane, 1));
      G.PilotCooldown = 0;
    }
  }
}

State GameStart() {
  G.SpawnCursorX = 0;
  ClearPlaySlots();
  FadeOutScreen();
  // A replay shows the run from the first game's fade in (the record's game: from that game's).
  if (G.DemoMode == 0) {
    gLastPlayedGameStart = host::RetracesSoFar();
    gPlayedGames.push_back({gLastPlayedGameStart, -1, 0, 0});
  }
  host::NoteGameStarts(G.DemoMode == 0);
  LoadFullScreen(kPlayPicture);
  // Erases where the last game left the elf, on the fresh picture, then draws it in lane 0.
  MoveElf(0);
  G.Score = 3;
  G.Delivered = 0;
  G.Level = 1;
  G.Paused = 0;
  // From here an end asked for from outside counts this game's Delivered, not the last one's.
  gGameUnderWay = G.DemoMode == 0;
  gDemoFramesShown = 0;
  // A window says that the game on it plays itself; the picture stays the game's own.
  host::ShowMark(G.DemoMode != 0 ? "Demo" : "");
  DrawStatus();
  FbFlip();
  FadeInScreen();
  return State::PlayFrame;
}

State PlayFrame() {
  if (G.Paused == 0) MoveGifts();
  G.KeyText = FbReadKey();
  if (G.DemoMode != 0) {
    if (!G.KeyText.empty() || gDemoFramesShown >= kDemoRetraces) {
      // Any key ends a demo at once, and so does its time running out; this frame is not shown.
      host::ShowMark("");
      TraceFrame("PlayFrame");
      return State::GameEnd;
    }
    RunPilot();
  } else {
    PlayerKeys();
  }
  FbWaitRetrace();
  FbFlip();
  if (G.DemoMode != 0) ++gDemoFramesShown;
  G.SpawnCursorX = static_cast<float>(static_cast<double>(G.SpawnCursorX) + kCursorStep);
  if (G.SpawnCursorX > 0) G.SpawnCursorX = 0;
  if (G.PilotCooldown < kMaxCooldown) G.PilotCooldown = Add16(G.PilotCooldown, 1);
  const State next = (G.KeyText == kEscapeKey || G.Score < 0) ? State::GameEnd : State::PlayFrame;
  // A game ended while paused shows its map and the menu unpaused.
  if (next == State::GameEnd) {
    host::ShowStatus("");
    host::ShowMark("");
  }
  TraceFrame("PlayFrame");
  return next;
}

State GameEnd() {
  const int16_t before = G.Record;
  CountGameForRecord();
  // A new record is kept the moment it is made, not only when the program is left: a crash, a
  // kill or a power cut later on must not take it.
  if (G.Record != before) {
    SaveRecord([] { KeepRecordGame(false); });
  }
  // Keys the player typed in the last frames of a game are no answer to its map: left queued,
  // they would close it before the result is seen. A key typed from here on closes it as ever.
  if (G.DemoMode == 0) {
    host::DropQueuedKeys();
    OfferPlayedGame();
  }
  if (G.DemoMode == 0 && !gPlayedGames.empty()) {
    gPlayedGames.back().delivered = G.Delivered;
    gPlayedGames.back().level = G.Level;
  }
  ShowMap(G.Delivered);
  if (G.DemoMode == 0 && !gPlayedGames.empty()) gPlayedGames.back().end = host::RetracesSoFar();
  ClearPlaySlots();
  return State::MenuEnter;
}
