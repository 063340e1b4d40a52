// Prints the folder where the game keeps the user's record and pictures (SDL's preferred path),
// creating it if needed, so the launcher can run the game there.
#include <SDL.h>

#include <cstdio>

int main() {
  char* path = SDL_GetPrefPath("", "giftrelay");
  if (path == nullptr) {
    std::fprintf(stderr, "giftrelay-datadir: no folder for user data: %s\n", SDL_GetError());
    return 1;
  }
  std::printf("%s\n", path);
  SDL_free(path);
  return 0;
}
