// Extended memory through the driver functions of the emulated store.
#include "platform/dos/xms.h"
#include "fb/fb.h"
#include "fb/fb_internal.h"

namespace {

bool XmsReady() { return FbReady() && gFb.XmsPresent != 0; }

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  Put16(p, static_cast<uint16_t>(v));
  Put16(p + 2, static_cast<uint16_t>(v >> 16));
}

// Fills the move record and hands it to the driver. A conventional-memory side is a far
// address: offset word first, then segment word.
uint16_t MoveThroughRecord(uint32_t length, uint16_t srcHandle, uint32_t srcOffset, uint16_t dstHandle,
                           uint32_t dstOffset) {
  uint8_t* r = gFb.XmsMoveRecord;
  // The driver moves whole words only.
  Put32(r + 0, length & 0xFFFFFFFEu);
  Put16(r + 4, srcHandle);
  Put32(r + 6, srcOffset);
  Put16(r + 10, dstHandle);
  Put32(r + 12, dstOffset);
  return xms::Move(r) ? 1 : 0;
}

uint32_t FarAddress(Segment segment, uint16_t offset) {
  return static_cast<uint32_t>(segment) << 16 | offset;
}

}  // namespace

uint16_t XmsDetect() {
  if (!FbReady() || !xms::Installed()) return 0;
  gFb.XmsEntry = xms::kEntryPoint;
  gFb.XmsPresent = 1;
  return xms::kVersion;
}

uint16_t XmsAlloc(uint16_t kb) { return XmsReady() ? xms::Allocate(kb) : 0; }

uint16_t XmsFree(uint16_t handle) { return XmsReady() && xms::Free(handle) ? 1 : 0; }

uint16_t XmsResize(uint16_t handle, uint16_t kb) { return XmsReady() && xms::Resize(handle, kb) ? 1 : 0; }

uint16_t XmsStore(uint16_t handle, Segment segment, uint16_t offset, uint32_t blockOffset, uint32_t length) {
  if (!XmsReady()) return 0;
  return MoveThroughRecord(length, 0, FarAddress(segment, offset), handle, blockOffset);
}

uint16_t XmsLoad(uint16_t handle, Segment segment, uint16_t offset, uint32_t blockOffset, uint32_t length) {
  if (!XmsReady()) return 0;
  return MoveThroughRecord(length, handle, blockOffset, 0, FarAddress(segment, offset));
}

uint16_t XmsTotalFree() { return XmsReady() ? xms::FreeKB() : 0; }

uint16_t XmsLargestFree() { return XmsReady() ? xms::LargestFreeKB() : 0; }
