// Shared set-up for the picture checks: a fresh headless machine with the library open, the
// built pictures' folder as the working directory, and helpers to load a picture's pixels
// and palette through the library.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fb/fb.h"
#include "platform/dos/dos_memory.h"
#include "tests/support/headless_library_test.h"
#include "tests/support/temp_folder.h"

namespace arttest {

using Bytes = std::vector<uint8_t>;

inline std::filesystem::path PictureDir() { return std::filesystem::path(GR_BINARY_DIR) / "pictures"; }

struct Picture {
  int width = 0, height = 0;
  Bytes pixels;   // row-major indices
  Bytes palette;  // 768 six-bit values
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Every picture file the game opens, with the size it must have.
struct PictureFile {
  const char* name;
  int width, height;
};
inline const std::vector<PictureFile>& AllPictureFiles() {
  static const std::vector<PictureFile> files = {
      {"ab.pcx", 320, 200},   {"lahja1.pcx", 16, 16},    {"lahja2.pcx", 16, 16}, {"lahja3.pcx", 16, 16},
      {"lahja4.pcx", 16, 16}, {"tonttu.pcx", 16, 32},    {"plahja.pcx", 8, 8},   {"lakki.pcx", 12, 8},
      {"alku.pcx", 320, 200}, {"valikko.pcx", 320, 200}, {"peli.pcx", 320, 200}, {"kartta.pcx", 320, 200},
  };
  return files;
}

class ArtTest : public testsupport::HeadlessLibraryTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(PictureDir() / "ab.pcx"))
        << "build the `pictures` target first: " << PictureDir();
    ASSERT_NO_FATAL_FAILURE(HeadlessLibraryTest::SetUp());
    // The palette loader takes at most 12 characters of a name, so open the files by their
    // short names from inside their folder.
    inPictures_.emplace(PictureDir());
  }
  void TearDown() override {
    HeadlessLibraryTest::TearDown();
    inPictures_.reset();
  }

  // The picture as the game gets it: size from FbPcxSize, pixels from FbLoadPcx, palette
  // from FbLoadPcxPalette.
  Picture Load(const std::string& name) {
    Picture p;
    const uint16_t bytes = FbPcxSize(name);
    const Segment block = FbAllocBlock(bytes);
    EXPECT_NE(block, 0) << name;
    if (block == 0) return p;
    FbLoadPcx(name, block, 0);
    p.width = dosmem::PeekWord(block, 0);
    p.height = dosmem::PeekWord(block, 2);
    EXPECT_EQ(bytes, static_cast<uint16_t>(p.width * p.height + 4)) << name;
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    dosmem::Read(block, 4, p.pixels.data(), static_cast<uint32_t>(p.pixels.size()));
    FbFreeBlock(block);
    const Segment pal = FbAllocBlock(768);
    dosmem::Fill(pal, 0, 0xEE, 768);  // a value no six-bit palette holds
    FbLoadPcxPalette(name, pal, 0);
    p.palette.resize(768);
    dosmem::Read(pal, 0, p.palette.data(), 768);
    FbFreeBlock(pal);
    return p;
  }

  std::optional<testsupport::WorkingDirectory> inPictures_;
};

}  // namespace arttest
