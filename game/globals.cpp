// The game's one state record and its reset.
#include "game/globals.h"

#include "fb/memory.h"
#include "game/play.h"
#include "game/record.h"
#include "game/record_file.h"

Globals G;

void ResetGlobals() {
  G = Globals{};
  for (int i = 0; i < kGamePaletteBytes; ++i)
    FbPoke(kGamePaletteSegment, static_cast<uint16_t>(kGamePaletteOffset + i), 0);
}

void ResetGame() {
  ResetGlobals();
  ResetPlayState();
  ResetRecordWarning();
  // A run cut short in-process (a test's) may have stopped between opening the record file and
  // closing it: the next starts with it closed, as a fresh program does.
  recordfile::Close();
}
