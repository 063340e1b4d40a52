// The main menu: snowfall in the top rows, the parade of gifts, its keys and the idle demo.
#include "game/menu.h"
#include "fb/fb.h"
#include "game/geometry.h"
#include "game/gifts.h"
#include "game/globals.h"
#include "game/keys.h"
#include "game/map.h"
#include "game/numbers.h"
#include "game/scene.h"
#include "game/screen.h"
#include "game/table_standing.h"
#include "game/trace.h"
#include "host/keys_clock.h"

namespace {

constexpr double kIdleSeconds = 30;
constexpr double kSecondsPerDay = 86400;

void Parade() {
  for (int16_t slot = 0; slot < kParadeSlots; ++slot) {
    Gift& g = G.Gifts[slot];
    if (g.kind != 0 && g.x < kFbWidth) {
      DrawObject(slot, 0);
      g.x = static_cast<float>(static_cast<double>(g.x) + 1);
      DrawObject(slot, 1);
    } else {
      SpawnObject(slot, kParadeStartY);
    }
  }
}

void Snowfall() {
  for (int i = 1; i <= kFlakes; ++i) {
    int16_t* flake = G.Flakes[i];
    FbPutPixel(flake[0], flake[1], kEraseColour);
    if (flake[1] > kLowestFlakeRow) {
      flake[1] = 0;
      flake[0] = RandomBelow(kFbWidth);
    } else {
      flake[1] = Add16(flake[1], 1);
    }
    FbPutPixel(flake[0], flake[1], Add16(flake[1], kSnowColourBase));
  }
}

// The timer falls back to 0 at midnight; a day is added back so that the idle time keeps
// counting across it.
double IdleSeconds() {
  double idle = static_cast<double>(host::SecondsTimer()) - G.MenuStartTime;
  if (idle < 0) idle += kSecondsPerDay;
  return idle;
}

State AfterKey() {
  if (G.KeyText == "L" || G.KeyText == kEscapeKey) {
    FadeOutScreen();
    return State::Shutdown;
  }
  if (G.KeyText == "E") {
    ShowMap(G.Record, StandingNote(G.Record));
    host::Announce("Menu");
    G.MenuStartTime = host::SecondsTimer();
  }
  if (IdleSeconds() > kIdleSeconds || G.KeyText == "D") {
    G.DemoMode = 1;
    return State::GameStart;
  }
  if (G.KeyText == "U") return State::GameStart;
  return State::MenuFrame;
}

}  // namespace

State MenuEnter() {
  for (int i = 1; i <= kFlakes; ++i) {
    G.Flakes[i][0] = RandomBelow(kFbWidth);
    G.Flakes[i][1] = RandomBelow(kFirstFlakeRows);
  }
  G.MenuStartTime = host::SecondsTimer();
  G.DemoMode = 0;
  host::Announce("Menu");
  return State::MenuFrame;
}

State MenuFrame() {
  // Left alone, the menu only ever runs the same demos again: a run out of keys ends here.
  host::AtRest("the game is at the menu");
  Parade();
  Snowfall();
  G.KeyText = host::UpperCase(FbReadKey());
  // The frame in which the key was read is shown before the key acts.
  FbWaitRetrace();
  FbFlip();
  G.SpawnCursorX = static_cast<float>(static_cast<double>(G.SpawnCursorX) + 1);
  const State next = AfterKey();
  TraceFrame("MenuFrame");
  return next;
}
