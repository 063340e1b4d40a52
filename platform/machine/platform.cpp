// What both machines share: the current machine, the picture through the colour table, the
// colour table a mode change loads, and the keyboard vectors that name registered handlers.
#include "platform/machine/platform.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

std::unique_ptr<Machine>& CurrentSlot() {
  static std::unique_ptr<Machine> machine;
  return machine;
}

std::string& DisplayLossSlot() {
  static std::string why;
  return why;
}

// Handler n lives at the fake far address (kHandlerSegment + n):0000, well away from the BIOS
// vector, so a saved vector can always be told apart from a registered one.
constexpr uint32_t kHandlerSegment = 0xC800;

std::vector<KeyboardHandler>& Handlers() {
  static std::vector<KeyboardHandler> handlers;
  return handlers;
}

uint8_t Six(double v) { return static_cast<uint8_t>(std::lround(std::fmin(63.0, std::fmax(0.0, v)))); }

// One point of a hue circle of `steps` points: the red, green, blue weights 0..1.
void HueWeights(int step, int steps, double* w) {
  double h = 6.0 * step / steps;  // 0..6, six sectors
  int sector = static_cast<int>(h);
  double f = h - sector;
  double up = f, down = 1.0 - f;
  double table[6][3] = {{1, up, 0}, {down, 1, 0}, {0, 1, up}, {0, down, 1}, {up, 0, 1}, {1, 0, down}};
  for (int c = 0; c < 3; ++c) w[c] = table[sector % 6][c];
}

}  // namespace

Machine& Current() {
  if (!CurrentSlot()) {
    std::fprintf(stderr, "platform: no machine is set (call SetCurrent first)\n");
    std::abort();
  }
  return *CurrentSlot();
}

const std::string& DisplayLoss() { return DisplayLossSlot(); }
void NoteDisplayLoss(const std::string& why) {
  if (DisplayLossSlot().empty()) DisplayLossSlot() = why;
}

bool HasCurrent() { return CurrentSlot() != nullptr; }
void SetCurrent(std::unique_ptr<Machine> machine) {
  CurrentSlot() = std::move(machine);
  DisplayLossSlot().clear();
}
void ClearCurrent() { CurrentSlot().reset(); }

void DefaultColours(uint8_t* rgb) {
  // 0..15: the text colours by their red, green, blue and intensity bits; colour 6 has its
  // green halved so that it shows brown rather than a dark yellow.
  for (int i = 0; i < 16; ++i) {
    int bright = (i & 8) ? 21 : 0;
    int r = ((i & 4) ? 42 : 0) + bright;
    int g = ((i & 2) ? 42 : 0) + bright;
    int b = ((i & 1) ? 42 : 0) + bright;
    if (i == 6) g = 21;
    rgb[i * 3 + 0] = static_cast<uint8_t>(r);
    rgb[i * 3 + 1] = static_cast<uint8_t>(g);
    rgb[i * 3 + 2] = static_cast<uint8_t>(b);
  }
  // 16..31: sixteen greys from black to white.
  for (int i = 0; i < 16; ++i) {
    uint8_t v = Six(63.0 * i / 15.0);
    for (int c = 0; c < 3; ++c) rgb[(16 + i) * 3 + c] = v;
  }
  // 32..255: seven sweeps of 32 hues each: strong, washed out and pale at three brightnesses,
  // then one dark strong sweep.
  struct Level {
    double top, floor;
  };
  const Level levels[7] = {{63, 0}, {63, 31}, {63, 47}, {42, 0}, {42, 21}, {28, 0}, {16, 0}};
  int index = 32;
  for (const Level& level : levels) {
    for (int step = 0; step < 32; ++step, ++index) {
      double w[3];
      HueWeights(step, 32, w);
      for (int c = 0; c < 3; ++c) rgb[index * 3 + c] = Six(level.floor + (level.top - level.floor) * w[c]);
    }
  }
}

uint32_t RegisterKeyboardHandler(KeyboardHandler handler) {
  std::vector<KeyboardHandler>& handlers = Handlers();
  size_t n = 0;
  while (n < handlers.size() && handlers[n] != handler) ++n;
  if (n == handlers.size()) handlers.push_back(handler);
  return (kHandlerSegment + static_cast<uint32_t>(n)) << 16;
}

void ChainKeyboard(uint32_t farAddress, uint8_t eventByte) {
  if (farAddress == kBiosKeyboardVector || (farAddress & 0xFFFF) != 0) return;
  uint32_t segment = farAddress >> 16;
  if (segment < kHandlerSegment) return;
  size_t n = segment - kHandlerSegment;
  if (n >= Handlers().size() || Handlers()[n] == nullptr) return;
  Handlers()[n](eventByte);
}

void DeliverScanCode(Machine& machine, uint8_t eventByte) {
  ChainKeyboard(machine.KeyboardVector(), eventByte);
}

}  // namespace platform
