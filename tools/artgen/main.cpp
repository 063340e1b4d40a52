// artgen: draws the game's pictures and writes them as PCX files (the library's font file is
// written by make-font, tools/fontfile/, from the same glyphs).
//   artgen OUTDIR           the twelve .pcx files
//   artgen --png DIR        PNG previews of every picture, through the shared palette
//   artgen --icons DIR      the desktop icon as DIR/NxN/apps/giftrelay.png for each icon size
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/png/png_writer.h"
#include "tools/artgen/catalogue.h"
#include "tools/artgen/font.h"
#include "tools/artgen/icon.h"
#include "tools/artgen/pcx_writer.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: artgen OUTDIR | artgen --png DIR | artgen --icons DIR\n");
  return 2;
}

bool WritePreview(const std::string& path, const artgen::Canvas& c, std::string* error) {
  const artgen::Palette& pal = artgen::SharedPalette();
  std::vector<uint8_t> rgb;
  rgb.reserve(c.pixels.size() * 3);
  for (uint8_t v : c.pixels) {
    rgb.push_back(static_cast<uint8_t>(pal[v].r * 255 / 63));
    rgb.push_back(static_cast<uint8_t>(pal[v].g * 255 / 63));
    rgb.push_back(static_cast<uint8_t>(pal[v].b * 255 / 63));
  }
  return platform::WritePng(path, rgb.data(), c.width, c.height, error);
}

int WriteIcons(const std::string& dir) {
  std::string error;
  for (int size : artgen::kIconSizes) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    std::error_code ec;
    std::filesystem::create_directories(dir + "/" + name + "/apps", ec);
    if (!WritePreview(dir + "/" + name + "/apps/giftrelay.png", artgen::DrawIcon(size), &error)) {
      std::fprintf(stderr, "artgen: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--icons") return WriteIcons(args[1]);
  bool png = false;
  if (!args.empty() && args[0] == "--png") {
    png = true;
    args.erase(args.begin());
  }
  if (args.size() != 1) return Usage();
  const std::string dir = args[0];
  std::string error;
  for (const artgen::NamedPicture& p : artgen::AllPictures()) {
    bool ok;
    if (png) {
      std::string name = p.file.substr(0, p.file.size() - 4) + ".png";
      ok = WritePreview(dir + "/" + name, p.canvas, &error);
    } else {
      ok = artgen::WriteFile(
          dir + "/" + p.file,
          artgen::EncodePcx(p.canvas.width, p.canvas.height, p.canvas.pixels, artgen::SharedPalette()),
          &error);
    }
    if (!ok) {
      std::fprintf(stderr, "artgen: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
