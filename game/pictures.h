// The game's picture files: checking them, loading the sprites and full-screen pictures, and
// ending the program at once, in text mode, when one cannot be had.
#pragma once
#include <string>

#include "game/art_contract.h"

// Every picture the game will show, so that a missing one is found before the title.
void CheckAllPictures();
// "ab.pcx"'s 256-colour palette into GamePalette.
void LoadGamePalette();
// Sprite k into a block of its own; SpriteSeg[k] names it.
void LoadSprite(int k);
// Hands the sprites' blocks back; a sprite never loaded is skipped.
void FreeSprites();
// A 320 x 200 picture straight into the back buffer: its 4-byte header falls into the last
// bytes of the 64 KB block (offset -4) and its pixels start at the frame's first byte.
void LoadFullScreen(const std::string& name);

// Ends the program: one line naming the file and the folder, text mode, exit status 1. The
// record file is not written.
[[noreturn]] void PictureFailure(const std::string& name, const std::string& reason);
