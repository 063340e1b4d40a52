// Where the game puts and moves things on the 320 x 200 frame: the elf's lanes, the stretches
// a gift crosses from the shelf to the sleigh, the rows gifts start on, the menu's snow and the
// status display. The pictures are drawn to match (see art_contract.h).
#pragma once
#include <cstdint>

#include "fb/frame.h"

// The elf: its box's top-left corner is (kElfX0 + kLaneWidth * lane, kElfY).
constexpr int16_t kElfY = 150;
constexpr int16_t kElfX0 = 67;
constexpr int16_t kLaneWidth = 40;
constexpr int16_t kLastLane = 3;
constexpr int16_t kElfWidth = 16;
constexpr int16_t kElfHeight = 32;

// A gift's picture; a gift's position is the centre of its bottom edge.
constexpr int16_t kGiftSize = 16;

// A gift's way along x: on the shelf up to kStretchStartX; between kStretchStartX and
// kStretchEndX it falls and is caught (the demo pilot watches the same stretch); then it flies
// down to the elf's height and slides out until it is delivered past kDeliveredX.
constexpr double kStretchStartX = 60;
constexpr double kStretchEndX = 200;
constexpr double kDeliveredX = 350;
// A gift is caught on coming down to the elf's top row, and lost once it sinks past kLostY.
constexpr double kCatchY = kElfY;
constexpr double kLostY = 160;

// The row a new gift's bottom edge starts on: the play field's shelf, the menu's parade.
constexpr int16_t kPlayStartY = 80;
constexpr int16_t kParadeStartY = 171;

// The menu's snow falls in rows 0 to kLowestFlakeRow + 1; a flake below kLowestFlakeRow
// starts again at the top. At the menu's start the flakes are spread over the first rows.
constexpr int16_t kLowestFlakeRow = 58;
constexpr int16_t kFirstFlakeRows = 50;

// The status display: the score row along the top, the level column down the right edge.
constexpr int16_t kScoreRowHeight = 10;
constexpr int16_t kLevelColumnX = 308;
constexpr int16_t kLevelColumnHeight = 120;
