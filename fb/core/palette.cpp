// The colour table: whole-table loads, 64-step fades paced by the retrace, and fixed tables.
#include <cstdint>

#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "platform/dos/dos_memory.h"
#include "platform/machine/platform.h"

namespace {

using Colours = uint8_t[platform::kPaletteBytes];

void WriteTable(const uint8_t* rgb) {
  // The colour registers hold six bits; the adapter drops the rest of what it is sent.
  Colours masked;
  for (int i = 0; i < platform::kPaletteBytes; ++i) masked[i] = rgb[i] & 63;
  platform::Current().WriteColours(masked);
}

void WaitRetraces(uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) platform::Current().WaitRetraceStart();
}

uint16_t StepDelay(int16_t delay) {
  // A negative delay counts as a large unsigned one; 0 still waits one retrace per step.
  const auto d = static_cast<uint16_t>(delay);
  return d == 0 ? 1 : d;
}

// One fade-out step of the working copy and, in the same pass, the six bits sent of it. The
// loop has no branch so that the compiler does it many bytes at a time.
void LowerByOne(uint8_t* rgb, uint8_t* sent) {
  for (int i = 0; i < platform::kPaletteBytes; ++i) {
    const uint8_t v = rgb[i];
    const auto lowered = static_cast<uint8_t>(v - (v != 0 ? 1 : 0));
    rgb[i] = lowered;
    sent[i] = lowered & 63;
  }
}

}  // namespace

void FbWaitRetrace() {
  if (!FbReady()) return;
  platform::Current().WaitRetraceStart();
}

void FbSetPalette(Segment segment, uint16_t offset) {
  if (!FbReady()) return;
  Colours rgb;
  dosmem::Read(segment, offset, rgb, sizeof rgb);
  WriteTable(rgb);
}

void FbFadeOut(int16_t delay) {
  if (!FbReady()) return;
  const uint16_t wait = StepDelay(delay);
  Colours work;
  platform::Current().ReadColours(work);
  // Always 64 steps, even once everything is black, so a fade always takes the same time.
  Colours sent;
  for (int step = 0; step < 64; ++step) {
    LowerByOne(work, sent);
    platform::Current().WriteColours(sent);
    WaitRetraces(wait);
  }
}

void FbFadeIn(int16_t delay, Segment segment, uint16_t offset) {
  if (!FbReady()) return;
  const uint16_t wait = StepDelay(delay);
  Colours target;
  dosmem::Read(segment, offset, target, sizeof target);
  Colours work;
  platform::Current().ReadColours(work);
  Colours sent;
  for (int step = 0; step < 64; ++step) {
    // Climbs by one and never passes the target; a value above its target drops to it at once.
    // The working copy keeps all eight bits (a target may hold more than six); what is sent
    // keeps six.
    for (int i = 0; i < platform::kPaletteBytes; ++i) {
      const auto v = static_cast<uint8_t>(target[i] > work[i] + 1 ? work[i] + 1 : target[i]);
      work[i] = v;
      sent[i] = v & 63;
    }
    platform::Current().WriteColours(sent);
    WaitRetraces(wait);
  }
}

void FbFadeStep() {
  if (!FbReady()) return;
  Colours work;
  platform::Current().ReadColours(work);
  Colours sent;
  LowerByOne(work, sent);
  platform::Current().WriteColours(sent);
}

void FbGreyPalette() {
  if (!FbReady()) return;
  Colours rgb;
  for (int i = 0; i < 256; ++i) rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = static_cast<uint8_t>(i / 4);
  WriteTable(rgb);
}

void FbBlackPalette() {
  if (!FbReady()) return;
  Colours rgb = {};
  WriteTable(rgb);
}
