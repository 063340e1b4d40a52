// The tests' one PNG reader: a file's pixels as 8-bit RGB, row by row (stb_image, compiled into
// each test file that reads pictures, so that no test program needs to name one file for it).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace testsupport {

struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width x height pixels of red, green, blue
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// False, and an empty picture, when the file is missing or no PNG.
inline bool ReadPng(const std::string& path, Png* png) {
  *png = Png{};
  int width = 0, height = 0, channels = 0;
  uint8_t* data = stbi_load(path.c_str(), &width, &height, &channels, 3);
  if (data == nullptr) return false;
  png->width = width;
  png->height = height;
  png->rgb.assign(data, data + static_cast<size_t>(width) * height * 3);
  stbi_image_free(data);
  return true;
}

inline Png ReadPng(const std::string& path) {
  Png png;
  ReadPng(path, &png);
  return png;
}

}  // namespace testsupport
