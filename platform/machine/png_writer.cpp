// PNG files through stb_image_write, the one place that encodes them.
#include "platform/png_writer.h"

#include <cerrno>
#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace platform {

bool WritePng(const std::string& path, const uint8_t* rgb, int width, int height, std::string* error) {
  if (rgb == nullptr || width <= 0 || height <= 0) {
    if (error) *error = path + ": cannot write an empty picture";
    return false;
  }
  errno = 0;
  if (stbi_write_png(path.c_str(), width, height, 3, rgb, width * 3) == 0) {
    // The encoder says only that it failed; errno from its file calls says why, when set.
    if (error) *error = path + ": cannot write (" + (errno ? std::strerror(errno) : "write failed") + ")";
    return false;
  }
  return true;
}

}  // namespace platform
