// Writes the library's 8 x 8 font file, the one FbLoadFont reads: made by every build of the
// library, so that a program built on it (in this tree, from another project's add_subdirectory,
// or from the package) has a font to draw text with.
//   make-font FILE
#include <cstdio>

#include "tools/artgen/font_bytes.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-font FILE\n");
    return 2;
  }
  const auto& font = artgen::FontBytes();
  std::FILE* out = std::fopen(argv[1], "wb");
  const bool written = out != nullptr && std::fwrite(font.data(), 1, font.size(), out) == font.size();
  if (out != nullptr && std::fclose(out) != 0) return 1;
  if (!written) {
    std::fprintf(stderr, "make-font: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
