// Before the library holds a back buffer, no drawing or image operation touches memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fb/fb.h"
#include "fb/fb_state.h"
#include "platform/dos/dos_memory.h"

TEST(DrawInert, NothingIsReadOrWrittenBeforeTheLibraryIsOpen) {
  FbResetProgram({});
  // An image the operations could use (no allocation: that too would be a library call), and
  // recognisable bytes where a back buffer at segment 0 would be.
  const dosmem::Segment image = 0x9000;
  dosmem::PokeWord(image, 0, 4);
  dosmem::PokeWord(image, 2, 4);
  dosmem::Fill(image, 4, 0x11, 16);
  for (uint32_t off = 0; off < 0x10000; ++off)
    dosmem::Poke(0, static_cast<uint16_t>(off), static_cast<uint8_t>(off));
  const auto snapshot = [&] {
    std::vector<uint8_t> bytes(dosmem::kAddressSpaceBytes);
    for (uint32_t base = 0; base < bytes.size(); base += 0x10000) {
      // The last piece lies above segment FFFFh's start and is read through that window.
      const uint32_t seg = std::min<uint32_t>(base >> 4, 0xFFFF);
      const uint32_t n = std::min<uint32_t>(0x10000, static_cast<uint32_t>(bytes.size()) - base);
      dosmem::Read(static_cast<dosmem::Segment>(seg), static_cast<uint16_t>(base - seg * 16),
                   bytes.data() + base, n);
    }
    return bytes;
  };
  const std::vector<uint8_t> before = snapshot();

  FbPutPixel(1, 1, 9);
  EXPECT_EQ(FbGetPixel(1, 1), 0);
  FbHLine(0, 0, 10, 9);
  FbVLine(0, 0, 10, 9);
  FbLine(0, 0, 10, 10, 9);
  FbBox(0, 0, 10, 10, 9);
  FbFillBox(0, 0, 10, 10, 9);
  FbBevelBox(0, 0, 10, 10, 1, 2, 3);
  FbBevelFillBox(0, 0, 10, 10, 1, 2, 3, 4);
  FbCircle(5, 5, 3, 9);
  FbFillTriangle({0, 0}, {10, 0}, {5, 10}, 9);
  FbGetImage(0, 0, 4, 4, image, 0);
  FbPutImage(0, 0, image, 0);
  FbPutImageTransparent(0, 0, image, 0, 0);
  FbScaleImage(0, 0, 8, 8, image, 0);
  FbScaleImageTransparent(0, 0, 8, 8, image, 0, 0);
  FbRotateImage(5, 5, 1.0f, image, 0);
  FbRotateImageTransparent(5, 5, 1.0f, image, 0, 0);
  FbFlipHorizontal();
  FbBlur();

  EXPECT_TRUE(snapshot() == before);
  for (const auto& vertex : gFb.TriangleVertices) {
    EXPECT_EQ(vertex[0], 0);
    EXPECT_EQ(vertex[1], 0);
  }
}
