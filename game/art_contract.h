// What the game's pictures must be for the game to work on them, shared by the game and the
// picture maker (tools/artgen): the file names, the colour indices the game erases with,
// writes over and searches for, and where on the map it looks. Where the game moves things
// on each picture is in geometry.h.
//
// The twelve file names are written here only: the build reads every quoted name ending in
// .pcx from this file (cmake/picture_names.cmake) to draw, install and pack the pictures.
#pragma once
#include <cstdint>

#include "fb/frame.h"

// The palette comes from this picture; every other picture is drawn in the same palette.
inline constexpr const char* kPaletteFile = "ab.pcx";
// In the order of the sprite indices (globals.h): gifts of kinds 1 to 4, the elf, the small
// gift of the score row and the map, the level cap.
inline constexpr const char* kSpriteFiles[7] = {"lahja1.pcx", "lahja2.pcx", "lahja3.pcx", "lahja4.pcx",
                                                "tonttu.pcx", "plahja.pcx", "lakki.pcx"};
// The full-screen pictures: each is loaded straight onto the frame, so each is the frame's
// size, kFbWidth x kFbHeight.
inline constexpr const char* kTitlePicture = "alku.pcx";
inline constexpr const char* kMenuPicture = "valikko.pcx";
inline constexpr const char* kPlayPicture = "peli.pcx";
inline constexpr const char* kMapPicture = "kartta.pcx";
// All twelve, the palette picture first, then the sprites and the full-screen pictures.
inline constexpr const char* kPictureFiles[12] = {
    kPaletteFile,    kSpriteFiles[0], kSpriteFiles[1], kSpriteFiles[2], kSpriteFiles[3], kSpriteFiles[4],
    kSpriteFiles[5], kSpriteFiles[6], kTitlePicture,   kMenuPicture,    kPlayPicture,    kMapPicture};

// The game erases gifts, the elf, snowflakes and the status display to this index, so
// whatever they pass over on a picture must be it.
constexpr uint8_t kEraseColour = 0;

// Before the menu shows, the game writes a falling grey scale over these palette entries:
// entry kSnowColourBase + k is (60 - k, 60 - k, 60 - k) for k 0 to kSnowColours - 1. A flake in
// row r of the menu's snow has colour kSnowColourBase + r.
constexpr int16_t kSnowColourBase = 30;
constexpr int kSnowColours = 61;

// The map's markers go only on this index, and only in columns kMarkerBandLeft to
// kMarkerBandRight (all 200 rows).
constexpr uint8_t kMapWhite = 255;
constexpr int16_t kMarkerBandLeft = 120;
constexpr int16_t kMarkerBandRight = 199;
// The map's frame takes its outermost kMapFrameWidth rows and columns: markers are shown
// inside it (moved in where the spot they were put on lies under the frame), and so is the
// count written beside the title, in kMapCountColour with a shadow in kMapCountShadow.
constexpr int16_t kMapFrameWidth = 4;
constexpr int16_t kMapCountLeft = 23;
constexpr int16_t kMapCountTop = 53;
constexpr uint8_t kMapCountColour = 253;
constexpr uint8_t kMapCountShadow = 251;
