// The gifts: filling a free slot behind the spawn cursor, and one frame of a gift's motion.
#pragma once
#include <cstdint>

constexpr float kGravity = 0.05f;
constexpr float kEntrySpeed = 0.3f;
constexpr float kSlideSpeed = 1.2f;
constexpr float kCursorStep = 0.3f;  // the play loop's spawn-cursor advance per frame
constexpr int16_t kMaxLevel = 10;

// The elf's lane for a gift at x: x - kElfX0 rounded (halves to even), divided by kLaneWidth
// truncating.
int16_t LaneOfGift(float x);

void SpawnObject(int16_t index, int16_t startY);
void MoveObject(int16_t index);
