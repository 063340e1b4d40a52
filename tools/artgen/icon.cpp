// The game's icon: the elf holding up a gift on the night sky, drawn at 32 x 32 from the game's
// own sprites and enlarged (or halved) pixel for pixel to each size a desktop asks for.
#include "tools/artgen/icon.h"

#include "tools/artgen/sprites.h"

namespace artgen {

namespace {

Canvas IconArt() {
  Canvas c(32, 32, static_cast<uint8_t>(kNight[4]));
  const Canvas elf = DrawElf();     // 16 x 32, on the sky colour
  const Canvas gift = DrawGift(1);  // 16 x 16
  c.Blit(elf, 3, 0, kSky);
  c.Blit(gift, 15, 2, kSky);
  return c;
}

}  // namespace

Canvas DrawIcon(int size) {
  const Canvas art = IconArt();
  Canvas out(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) out.Set(x, y, art.Get(x * art.width / size, y * art.height / size));
  return out;
}

}  // namespace artgen
