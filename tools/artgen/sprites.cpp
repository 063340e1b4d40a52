// The seven sprites: four gifts, the elf, the small gift and the cap. Colour 0 around them is
// the night sky they fly over, since the game copies them opaque.
#include "tools/artgen/sprites.h"

#include <cstdio>
#include <cstdlib>

#include "tools/artgen/pixel_art.h"

namespace artgen {
namespace {

// The lid of a box seen from the front, with the bow on top, lit from the upper left. Digits
// 1..5 are box shades (dark to light), a..e ribbon shades, o the outline.
const std::vector<std::string> kGiftLid = {
    "..oooo....oooo..", ".oeddco..ocddeo.", ".odaabcoocbaado.", "..odbbcddcbbdo..", "...ooccedccoo...",
    ".....obedbo.....", "oooooooedooooooo", "o555555ed444444o", "o444444ed333333o", "oooooooedooooooo",
};

// A box: the lid, then the six rows of `body` below it.
std::vector<std::string> Gift(std::initializer_list<std::string> body) {
  std::vector<std::string> rows = kGiftLid;
  rows.insert(rows.end(), body);
  return rows;
}

// The ribbon runs down the middle and crosses the box.
const std::vector<std::string> kGiftBanded = Gift({
    ".o44444ed22222o.",
    ".o33333ed22222o.",
    ".odddddedccccco.",
    ".obbbbbdcaaaaao.",
    ".o33333ed11111o.",
    ".oooooooooooooo.",
});

// The same box with the ribbon running down only, leaving room for a pattern on its sides.
const std::vector<std::string> kGiftPlain = Gift({
    ".o44444ed22222o.",
    ".o44444ed22222o.",
    ".o33333ed22222o.",
    ".o33333ed11111o.",
    ".o33333ed11111o.",
    ".oooooooooooooo.",
});

struct GiftLook {
  const std::vector<std::string>* grid;
  Ramp box;
  int boxSteps[5];  // ramp steps for shades 1..5
  Ramp ribbon;
  int ribbonSteps[5];  // ramp steps for shades a..e
  char pattern;        // 's' diagonal stripes, 'd' dots, 0 none
  uint8_t patternLight, patternDark;
};

const GiftLook kGiftLooks[4] = {
    // 1: red box, gold ribbon crossing it.
    {&kGiftBanded, kRed, {5, 7, 9, 11, 13}, kGold, {4, 7, 9, 12, 15}, 0, 0, 0},
    // 2: green box with candy stripes, red ribbon.
    {&kGiftPlain, kGreen, {3, 5, 7, 9, 12}, kRed, {4, 7, 9, 11, 14}, 's', kGreen[12], kGreen[8]},
    // 3: blue box with gold dots, silver ribbon.
    {&kGiftPlain, kBlue, {4, 6, 8, 10, 13}, kSnow, {3, 7, 10, 13, 15}, 'd', kGold[14], kGold[10]},
    // 4: yellow box, violet ribbon crossing it, pink dots.
    {&kGiftBanded, kGold, {6, 8, 10, 12, 14}, kViolet, {3, 5, 7, 9, 12}, 'd', kPink[11], kPink[8]},
};

}  // namespace

Canvas DrawGift(int kind) {
  if (kind < 1 || kind > 4) {
    std::fprintf(stderr, "artgen: no gift of kind %d\n", kind);
    std::abort();
  }
  const GiftLook& look = kGiftLooks[kind - 1];
  ColourKey key{{'.', kSky}, {'o', kInk}};
  for (int i = 0; i < 5; ++i) {
    key[static_cast<char>('1' + i)] = look.box[look.boxSteps[i]];
    key[static_cast<char>('a' + i)] = look.ribbon[look.ribbonSteps[i]];
  }
  Canvas c = FromGrid(*look.grid, key);
  // Patterns go only on the box's sides (shades 1..4 below the lid), so the ribbon and the
  // outline stay clean.
  auto isSide = [&](int x, int y) {
    char ch = (*look.grid)[y][x];
    return y >= 10 && ch >= '1' && ch <= '4';
  };
  for (int y = 10; y < 15; ++y)
    for (int x = 2; x < 14; ++x) {
      if (!isSide(x, y)) continue;
      bool left = x < 7;
      if (look.pattern == 's' && (x + y) % 4 == 0) c.Set(x, y, left ? look.patternLight : look.patternDark);
      if (look.pattern == 'd' && ((x == 4 && y == 11) || (x == 11 && y == 11) || (x == 3 && y == 13) ||
                                  (x == 10 && y == 13) || (x == 5 && y == 14) || (x == 12 && y == 10)))
        c.Set(x, y, left ? look.patternLight : look.patternDark);
    }
  return c;
}

Canvas DrawElf() {
  // A friendly elf in a floppy red cap: the top row is where gifts bounce.
  static const std::vector<std::string> kElf = {
      "............oo..", "...........oWWo.", "..........orWWo.", ".........orqoo..", "........oRrqo...",
      ".......oRRrqo...", "......oRRrrqo...", ".....oRRrrrqo...", "....oRRrrrrrqo..", "..oRRRrrrrrrqo..",
      ".oWWWWWWWWWWwwo.", ".owwWWWWWWWwwwo.", ".o.oSSSSSSSSo.o.", ".okoSeSSSSeSoko.", "..okSSSSSSSSko..",
      "...oScSSSScso...", "...oSSSmmSSso...", "....okSSSSko....", "...ooWWWWWWoo...", "..oGGGgWWgggho..",
      ".oGoGGGgggghogo.", ".oGoGGGgggghogo.", ".oGoBBBYYBBbogo.", ".oGoGGGgggghogo.", ".oSoGGGgggghoSo.",
      "..ooGhGhGhGhoo..", "...oooooooooo...", "....oRWooWRo....", "....oWRooRWo....", ".o..oRWooWRo..o.",
      ".ooBBBBooBBBBoo.", ".oooooo..oooooo.",
  };
  ColourKey key{{'.', kSky},      {'o', kInk},      {'R', kRed[12]},  {'r', kRed[9]},    {'q', kRed[6]},
                {'W', kSnow[15]}, {'w', kSnow[10]}, {'S', kSkin[5]},  {'s', kSkin[3]},   {'k', kSkin[1]},
                {'e', kBlack},    {'c', kPink[10]}, {'m', kRed[5]},   {'G', kGreen[11]}, {'g', kGreen[8]},
                {'h', kGreen[5]}, {'Y', kGold[13]}, {'B', kBrown[9]}, {'b', kBrown[5]}};
  return FromGrid(kElf, key);
}

Canvas DrawSmallGift() {
  static const std::vector<std::string> kSmall = {
      ".oo..oo.", "oeeooeeo", ".oodcoo.", "ooodcooo", "o44dc33o", "o33dc22o", "o33dc11o", "oooooooo",
  };
  ColourKey key{{'.', kSky},     {'o', kInk},     {'e', kGold[13]}, {'d', kGold[14]}, {'c', kGold[9]},
                {'4', kRed[12]}, {'3', kRed[10]}, {'2', kRed[8]},   {'1', kRed[6]}};
  return FromGrid(kSmall, key);
}

Canvas DrawCap() {
  static const std::vector<std::string> kCap = {
      "........oWo.", "......ooWWWo", ".....oRrqoo.", "....oRRrrqo.",
      "...oRRrrrqo.", "..oRRrrrrrqo", ".oWWWWWWWWWo", ".owwwwwwwwwo",
  };
  ColourKey key{{'.', kSky},    {'o', kInk},      {'R', kRed[12]}, {'r', kRed[9]},
                {'q', kRed[6]}, {'W', kSnow[15]}, {'w', kSnow[10]}};
  return FromGrid(kCap, key);
}

}  // namespace artgen
