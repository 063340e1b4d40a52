// The game's state: every global the game keeps, in one record with a reset to start values.
#pragma once
#include <cstdint>
#include <string>

#include "game/art_contract.h"
#include "platform/dos/dos_memory.h"

// One moving gift. Positions and velocities are singles, in pixels and pixels per frame.
struct Gift {
  int16_t kind = 0;  // 0 = free slot, 1 to 4 = the picture SpriteSeg[kind - 1]
  float x = 0;       // centre of the bottom edge
  float y = 0;       // bottom edge, growing downwards
  float vx = 0;
  float vy = 0;
  float bounceVx = 0;  // given at each catch; fixed by kind at spawn
  float bounceVy = 0;
};

constexpr int kGiftSlots = 31;
constexpr int kPlaySlots = 11;   // slots 0 to 10: the most a game ever uses
constexpr int kParadeSlots = 9;  // slots 0 to 8 on the menu
// Period behaviour, kept on purpose: the flakes are counted 1 to 200 and slot 0 is never used,
// so that flake i is the i-th pair of random draws at the menu's start.
constexpr int kFlakes = 200;
constexpr int kSprites = 7;

// Sprite indices into SpriteSeg.
constexpr int kElfSprite = 4;
constexpr int kSmallGiftSprite = 5;
constexpr int kCapSprite = 6;

// The game's palette lives in the program's own data, the first bytes of the host heap, so
// that the library can be handed it as segment:offset. 770 bytes; the last two are never read.
constexpr uint16_t kGamePaletteSegment = dosmem::kHeapSegment;
constexpr uint16_t kGamePaletteOffset = 0;
constexpr int kGamePaletteBytes = 770;

struct Globals {
  int16_t Record = 0;
  int16_t Score = 0;
  int16_t Delivered = 0;
  int16_t Level = 0;
  int16_t ElfLane = 0;
  float SpawnCursorX = 0;
  int16_t DemoMode = 0;
  int16_t Paused = 0;
  std::string KeyText;
  float MenuStartTime = 0;
  int16_t PilotTargetX = 0;
  int16_t PilotTargetY = 0;
  int16_t PilotCooldown = 0;
  uint16_t SpriteSeg[kSprites] = {};
  int16_t Flakes[kFlakes + 1][2] = {};
  Gift Gifts[kGiftSlots] = {};
};

extern Globals G;

// Back to the state a freshly started program has (all numbers 0, strings empty), the
// palette's bytes in emulated memory included.
void ResetGlobals();
// The whole game as a freshly started program has it: the globals, the play state and the
// record warning. Once the machine has started, on top of FbResetProgram: the palette's bytes
// are cleared in the new run's memory.
void ResetGame();
