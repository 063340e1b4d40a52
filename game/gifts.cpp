// The gifts: where a new gift starts, and how a gift enters, falls, bounces, lands and leaves.
#include "game/gifts.h"

#include <cmath>
#include <string>

#include "game/geometry.h"
#include "game/globals.h"
#include "game/numbers.h"
#include "game/scene.h"
#include "host/keys_clock.h"
#include "host/random.h"

namespace {

struct Bounce {
  float vx, vy;
};
// Each pair carries a gift about one lane (kLaneWidth) on between two catches.
constexpr Bounce kBounceByKind[5] = {
    {0, 0}, {0.3f, -3.3f}, {0.28f, -3.52f}, {0.275f, -3.6f}, {0.29f, -3.41f}};

void Deliver(Gift& g) {
  G.Score = Add16(G.Score, 1);
  G.Delivered = Add16(G.Delivered, 1);
  if (G.Delivered % 5 == 0 && G.Level < kMaxLevel) G.Level = Add16(G.Level, 1);
  DrawStatus();
  if (G.DemoMode == 0)
    host::Announce("Delivered " + std::to_string(G.Delivered) + ", level " + std::to_string(G.Level));
  g.kind = 0;
}

// In the catch stretch a gift that comes down to the elf's height is caught in the elf's lane;
// elsewhere it sinks at its present speed, without gravity, until it passes kLostY and is lost.
void CatchZone(Gift& g) {
  const double next = static_cast<double>(g.y) + g.vy;
  if (next > kCatchY) {
    if (LaneOfGift(g.x) == G.ElfLane) {
      g.vx = g.bounceVx;
      g.vy = g.bounceVy;
    } else if (next > kLostY) {
      g.kind = 0;
      G.Score = Sub16(G.Score, 3);
      DrawStatus();
    }
  } else {
    g.vy = static_cast<float>(static_cast<double>(g.vy) + kGravity);
  }
}

void ExitZone(Gift& g) {
  if (static_cast<double>(g.y) + g.vy + kGravity < kCatchY) {
    g.vy = static_cast<float>(static_cast<double>(g.vy) + kGravity);
  } else {
    g.y = static_cast<float>(kCatchY);
    g.vx = kSlideSpeed;
    g.vy = 0;
  }
}

}  // namespace

int16_t LaneOfGift(float x) {
  return static_cast<int16_t>(RoundToInt16(static_cast<double>(x) - kElfX0) / kLaneWidth);
}

void SpawnObject(int16_t index, int16_t startY) {
  Gift& g = G.Gifts[index];
  // Two draws in this order: the kind, then the gap.
  g.kind = static_cast<int16_t>(RandomBelow(4) + 1);
  const int16_t spread = Sub16(Sub16(160, Mul16(10, G.Level)), 8);
  const double gap = std::floor(static_cast<double>(host::Random()) * spread + 8);
  g.x = static_cast<float>(static_cast<double>(G.SpawnCursorX) - gap);
  G.SpawnCursorX = g.x;
  g.y = startY;
  // Period behaviour, kept on purpose: vx and vy stay as the slot left them (they show so in
  // the trace); the first move sets both before they are used.
  g.bounceVx = kBounceByKind[g.kind].vx;
  g.bounceVy = kBounceByKind[g.kind].vy;
}

void MoveObject(int16_t index) {
  Gift& g = G.Gifts[index];
  const double x = g.x;
  if (x < kStretchStartX) {
    g.vx = kEntrySpeed;
    g.vy = 0;
  } else if (x > kDeliveredX) {
    Deliver(g);
  } else if (x > kStretchEndX) {
    ExitZone(g);
  } else {
    CatchZone(g);
  }
  // Period behaviour, kept on purpose: a freed gift still moves once, so the erase that follows
  // uses its new place.
  g.x = static_cast<float>(static_cast<double>(g.x) + g.vx);
  g.y = static_cast<float>(static_cast<double>(g.y) + g.vy);
}
