// The page's fbtool shows the library's showcase only: the file commands need files a visitor
// cannot hand to a page, and leaving them out keeps the site small.
#include "tools/fbtool/animation_commands.h"
#include "tools/fbtool/picture_commands.h"

std::vector<FbtoolCommand> PictureCommands() { return {}; }
std::vector<FbtoolCommand> AnimationCommands() { return {}; }
