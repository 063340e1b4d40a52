// The twelve picture files and what draws each.
#include "tools/artgen/catalogue.h"

#include "game/art_contract.h"
#include "tools/artgen/map_picture.h"
#include "tools/artgen/menu_picture.h"
#include "tools/artgen/play_field.h"
#include "tools/artgen/sprites.h"
#include "tools/artgen/swatch.h"
#include "tools/artgen/title_picture.h"

namespace artgen {

// Draws all the pictures afresh on each call and pairs each canvas with its file name. The order
// of kSpriteFiles matters: slots 0 to 3 take gift kinds 1 to 4, then come the elf, the small gift
// and the cap in slots 4 to 6.
std::vector<NamedPicture> AllPictures() {
  std::vector<NamedPicture> all;
  all.push_back({kPaletteFile, DrawSwatch()});
  for (int kind = 1; kind <= 4; ++kind) all.push_back({kSpriteFiles[kind - 1], DrawGift(kind)});
  all.push_back({kSpriteFiles[4], DrawElf()});
  all.push_back({kSpriteFiles[5], DrawSmallGift()});
  all.push_back({kSpriteFiles[6], DrawCap()});
  all.push_back({kTitlePicture, DrawTitle()});
  all.push_back({kMenuPicture, DrawMenu()});
  all.push_back({kPlayPicture, DrawPlayField()});
  all.push_back({kMapPicture, DrawMap()});
  return all;
}

}  // namespace artgen
