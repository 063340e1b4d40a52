// The twelve picture files and what draws each.
#include "tools/artgen/pictures.h"

namespace artgen {

std::vector<NamedPicture> AllPictures() {
  std::vector<NamedPicture> all;
  all.push_back({"ab.pcx", DrawSwatch()});
  for (int kind = 1; kind <= 4; ++kind)
    all.push_back({"lahja" + std::to_string(kind) + ".pcx", DrawGift(kind)});
  all.push_back({"tonttu.pcx", DrawElf()});
  all.push_back({"plahja.pcx", DrawSmallGift()});
  all.push_back({"lakki.pcx", DrawCap()});
  all.push_back({"alku.pcx", DrawTitle()});
  all.push_back({"valikko.pcx", DrawMenu()});
  all.push_back({"peli.pcx", DrawPlayField()});
  all.push_back({"kartta.pcx", DrawMap()});
  return all;
}

}  // namespace artgen
