// Writes a program's manual page from its hand-written template, putting the OPTIONS and EXIT
// STATUS sections in from the same table the program's --help reads, so that the page cannot
// fall behind the options.
//   man-page giftrelay|fbtool|giftrelay-server TEMPLATE OUT
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "game/options.h"
#include "server/server_options.h"
#include "tools/fbtool/command_line.h"

namespace {

constexpr char kPlaceholder[] = "@OPTIONS_AND_EXIT_STATUS@\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: man-page giftrelay|fbtool|giftrelay-server TEMPLATE OUT\n");
    return 2;
  }
  const std::string program = argv[1];
  GameOptions unused;
  std::string sections;
  if (program == "giftrelay") {
    sections = platform::ManPageSections(GameCommandLine(&unused));
  } else if (program == "fbtool") {
    sections = platform::ManPageSections(FbtoolCommandLine());
  } else if (program == "giftrelay-server") {
    server::ServerOptions serverOptions;
    sections = platform::ManPageSections(server::ServerCommandLine(&serverOptions));
  } else {
    std::fprintf(stderr, "man-page: no program '%s'\n", argv[1]);
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string page = text.str();
  const size_t at = page.find(kPlaceholder);
  if (!in || at == std::string::npos) {
    std::fprintf(stderr, "man-page: %s: no line %s", argv[2], kPlaceholder);
    return 1;
  }
  page.replace(at, sizeof kPlaceholder - 1, sections);
  std::ofstream out(argv[3], std::ios::binary);
  out << page;
  out.close();
  if (!out) {
    std::fprintf(stderr, "man-page: %s: cannot write\n", argv[3]);
    return 1;
  }
  return 0;
}
