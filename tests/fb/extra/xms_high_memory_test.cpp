// Extended-memory moves whose conventional side lies above 1 MB, reached through segment FFFFh.
#include <gtest/gtest.h>

#include <vector>

#include "tests/fb/extra/open_library.h"

namespace {

class XmsHighMemory : public OpenLibrary {
 protected:
  void SetUp() override {
    OpenLibrary::SetUp();
    xms::Reset(64);
    ASSERT_EQ(XmsDetect(), 0x0300);
    handle_ = XmsAlloc(64);
    ASSERT_NE(handle_, 0);
  }
  uint16_t handle_ = 0;
};

// FFFF:0010 is linear 1 MB, the first byte past the 1 MB that segment numbers alone reach; the
// conventional side of a move must land there and not at the bottom of memory.
struct HighSpan {
  uint16_t offset;
  uint32_t length;
};
constexpr HighSpan kHighSpans[] = {
    {0x0010, 16},       // wholly above 1 MB
    {0x0000, 0x10000},  // the whole window of FFFFh: 16 bytes below 1 MB, the rest above
    {0xFFE0, 32},       // the window's last bytes
};

TEST_F(XmsHighMemory, StoreAndLoadUseTheBytesSegmentFFFFReaches) {
  for (const HighSpan& span : kHighSpans) {
    SCOPED_TRACE(span.offset);
    std::vector<uint8_t> pattern(span.length);
    for (uint32_t i = 0; i < span.length; ++i) pattern[i] = static_cast<uint8_t>(i * 7 + 3);
    dosmem::Write(0xFFFF, span.offset, pattern.data(), span.length);
    const std::vector<uint8_t> low(0x10000, 0x5A);
    dosmem::Write(0x0000, 0, low.data(), low.size());

    ASSERT_EQ(XmsStore(handle_, 0xFFFF, span.offset, 0, span.length), 1);
    std::vector<uint8_t> zeros(span.length, 0);
    dosmem::Write(0xFFFF, span.offset, zeros.data(), span.length);
    ASSERT_EQ(XmsLoad(handle_, 0xFFFF, span.offset, 0, span.length), 1);

    std::vector<uint8_t> back(span.length);
    dosmem::Read(0xFFFF, span.offset, back.data(), span.length);
    EXPECT_TRUE(back == pattern) << "the high bytes went through the block and back";
    std::vector<uint8_t> lowAfter(0x10000);
    dosmem::Read(0x0000, 0, lowAfter.data(), lowAfter.size());
    EXPECT_TRUE(lowAfter == low) << "the bottom of memory is not touched";
  }
}

}  // namespace
