// Drawing the play scene piece by piece: one gift, the elf, the score row and level column.
#pragma once
#include <cstdint>

// mode 1 draws the gift in slot `index` (a free slot is erased); any other mode erases it.
void DrawObject(int16_t index, int16_t mode);
void MoveElf(int16_t lane);
void DrawStatus();
