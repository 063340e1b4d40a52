// The play scene: gifts and the elf are erased to kEraseColour and drawn again in place; the
// status display is cleared and redrawn whole. Nothing keeps a copy of the background.
#include "game/scene.h"

#include "fb/fb.h"
#include "game/geometry.h"
#include "game/globals.h"
#include "game/numbers.h"

void DrawObject(int16_t index, int16_t mode) {
  const Gift& g = G.Gifts[index];
  // FbPutImage does not clip: only a gift strictly inside 8..312 keeps its picture within
  // columns 0 to 319. Outside that, nothing is drawn and nothing erased.
  constexpr int16_t kHalf = kGiftSize / 2;
  if (!(g.x > kHalf && g.x < kFbWidth - kHalf)) return;
  const int16_t left = RoundToInt16(static_cast<double>(g.x) - kHalf);
  const int16_t top = RoundToInt16(static_cast<double>(g.y) - kGiftSize);
  if (mode == 1 && g.kind != 0) {
    FbPutImage(left, top, G.SpriteSeg[g.kind - 1], 0);
  } else {
    FbFillBox(left, top, kGiftSize, kGiftSize, kEraseColour);
  }
}

void MoveElf(int16_t lane) {
  FbFillBox(Add16(kElfX0, Mul16(kLaneWidth, G.ElfLane)), kElfY, kElfWidth, kElfHeight, kEraseColour);
  G.ElfLane = lane;
  FbPutImage(Add16(kElfX0, Mul16(kLaneWidth, lane)), kElfY, G.SpriteSeg[kElfSprite], 0);
}

void DrawStatus() {
  FbFillBox(0, 0, kFbWidth, kScoreRowHeight, kEraseColour);
  // The counters are singles; every value they take is a whole number, so the sums are exact.
  const int16_t score = G.Score;
  for (float i = 1; i <= score; ++i) {
    if (4 * i < 300) FbPutImage(static_cast<int16_t>(4 * i - 2), 1, G.SpriteSeg[kSmallGiftSprite], 0);
  }
  // Period behaviour, kept on purpose: a box 320 wide from column 308, which the library clamps
  // at column 319; it also clears what the score row drew past 308.
  FbFillBox(kLevelColumnX, 0, kFbWidth, kLevelColumnHeight, kEraseColour);
  const int16_t lastCap = Sub16(G.Level, 1);
  for (float i = 0; i <= lastCap; ++i) {
    FbPutImage(kLevelColumnX, static_cast<int16_t>(8 * i + 1), G.SpriteSeg[kCapSprite], 0);
  }
}
