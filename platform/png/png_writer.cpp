// PNG files through stb_image_write, the one place that encodes them. The picture is encoded in
// memory and written by us, so that a write that fails part way (a full disk) is seen.
#include "platform/png/png_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/command_line/quoted_field.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace platform {
namespace {

int gFailures = 0;

bool Fail(std::string* error, const std::string& text) {
  ++gFailures;
  if (error) *error = text;
  return false;
}

}  // namespace

bool WritePng(const std::string& path, const uint8_t* rgb, int width, int height, std::string* error) {
  const std::string name = QuotedName(path);
  if (rgb == nullptr || width <= 0 || height <= 0)
    return Fail(error, name + ": cannot write an empty picture");
  int length = 0;
  unsigned char* png = stbi_write_png_to_mem(rgb, width * 3, width, height, 3, &length);
  if (png == nullptr) return Fail(error, name + ": cannot write (out of memory)");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  int reason = errno;
  bool written = file != nullptr;
  if (written) {
    written = std::fwrite(png, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
    reason = errno;
    if (std::fclose(file) != 0 && written) {
      written = false;
      reason = errno;
    }
  }
  std::free(png);
  if (!written) return Fail(error, name + ": cannot write (" + std::strerror(reason) + ")");
  return true;
}

int PngWriteFailures() { return gFailures; }
void CountPngNotWritten() { ++gFailures; }

}  // namespace platform
