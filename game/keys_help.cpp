// The game's keys as --help lists them; the README's table of keys says the same.
#include "game/keys_help.h"

#include <string>

// Builds the key list as one string literal, which GameCommandLine passes on as the help text that
// follows the options. The text is written by hand and nothing ties it to the code that tests the
// keys. A key changed in the menu, or a new kIdleSeconds there, has to be repeated here. Letters
// work in either case because MenuFrame upper-cases each key before AfterKey compares it.
std::string GameKeysHelp() {
  return "Keys:\n"
         "  menu   U           new game\n"
         "  menu   D           demo: the game plays itself (it also starts after 30 idle seconds)\n"
         "  menu   E           the record on the map; any key returns (and acts in the menu: U starts a "
         "game)\n"
         "  menu   L or Esc    quit, saving the record\n"
         "  game   ← →         elf one lane left or right\n"
         "  game   P           pause on and off\n"
         "  game   Esc         end the game (the map shows how many gifts you delivered)\n"
         "  demo   any key     back to the menu (a demo left alone goes back by itself after 5 minutes of "
         "play)\n"
         "  title  any key     skips the title; the key then acts in the menu\n"
         "Letters work in either case. In the window F12 saves a screenshot and Alt+Enter\n"
         "switches the whole screen. A game controller plays too: d-pad or left stick ← →,\n"
         "A = U, Start = P, B or Back = Esc, Y = E, X = D.\n"
         "A replay (--replay) is steered, never played: Space pauses, 1 2 4 8 set the speed,\n"
         "Esc ends it; on a pad Start pauses, d-pad ← → is slower and faster, B or Back ends.\n";
}
