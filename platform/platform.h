// The one seam between the program and the machine it runs on: what stands in for the BIOS
// video service, the VGA display and colour table, the keyboard, the clock, the mouse driver
// and the keyboard interrupt. Two machines implement it: a window (SDL2) and a deterministic
// headless machine. Nothing above this layer knows which one runs.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kFrameBytes = kWidth * kHeight;
constexpr int kPaletteBytes = 768;
// Mode 13h refreshes at 70.086 Hz. Time is kept in ticks of 1/70086 s so that one retrace
// period is exactly 1000 ticks and whole seconds are whole tick counts.
constexpr int64_t kTicksPerSecond = 70086;
constexpr int64_t kTicksPerRetrace = 1000;

// Far address of the BIOS's own keyboard interrupt handler, the vector a fresh machine has.
constexpr uint32_t kBiosKeyboardVector = 0xF000E987u;

using KeyboardHandler = void (*)(uint8_t eventByte);

struct MouseReading {
  int16_t x = 0, y = 0, buttons = 0;
};

// Why a run ends from inside the machine (a headless limit, or the end of a script).
struct RunLimitReached {
  int status;
  std::string reason;
};

class Machine {
 public:
  virtual ~Machine() = default;

  // Display. SetMode takes the BIOS function-and-mode word (high byte 0 = set mode).
  virtual void SetMode(uint16_t ax) = 0;
  virtual uint16_t Mode() const = 0;
  // The 64,000-byte display frame, as the frame flip writes it.
  virtual void WriteFrame(const uint8_t* frame) = 0;
  // The colour table, whole, 768 six-bit values in index order.
  virtual void WriteColours(const uint8_t* rgb) = 0;
  virtual void ReadColours(uint8_t* rgb) = 0;
  virtual bool InRetrace() = 0;
  // Returns at the start of the next vertical retrace (not the one under way). Sleeps, never spins.
  virtual void WaitRetraceStart() = 0;

  // Clock: ticks since the machine started, and the time of day (seconds since midnight,
  // whole hundredths) the run's clock shows now.
  virtual int64_t Ticks() = 0;
  virtual double TimeOfDay() = 0;
  // Waits `seconds` (0 = no limit) or until a typed key is queued, whichever comes first.
  // The key stays queued.
  virtual void SleepOrKey(double seconds) = 0;

  // Typed keys: 1 character, or 0 followed by the PC scan code for extended keys.
  virtual std::optional<std::string> PollKey() = 0;

  // Keyboard interrupt vector stand-in: raw scan-code bytes go to the handler the vector names.
  virtual uint32_t KeyboardVector() = 0;
  virtual void SetKeyboardVector(uint32_t farAddress) = 0;

  // Mouse driver functions 0 (reset: -1 when present), 3, 4, 7 and 8.
  virtual int16_t MouseReset() = 0;
  virtual MouseReading MouseState() = 0;
  virtual void MouseSetPosition(int16_t x, int16_t y) = 0;
  virtual void MouseSetHorizontalRange(int16_t lo, int16_t hi) = 0;
  virtual void MouseSetVerticalRange(int16_t lo, int16_t hi) = 0;

  // A request to end the program from outside (window closed, SIGINT, SIGTERM).
  virtual bool QuitRequested() = 0;

  // What the display shows now: 320 x 200 RGB, 8 bits per channel, through the colour table.
  void RenderRgb(uint8_t* rgb) const;

 protected:
  uint8_t frame_[kFrameBytes] = {};
  uint8_t colours_[kPaletteBytes] = {};
};

// The machine the program runs on; set once at start-up.
Machine& Current();
bool HasCurrent();
void SetCurrent(std::unique_ptr<Machine> machine);
void ClearCurrent();

// The colour table a mode change to 13h loads: black at 0, the sixteen text colours, a grey
// ramp and colour sweeps. Made by rule here, not copied from any adapter.
void DefaultColours(uint8_t* rgb);

// Six-bit colour value to eight bits as the display shows it: 63 becomes 255.
inline uint8_t Expand6(uint8_t v) { return static_cast<uint8_t>(((v & 63) << 2) | ((v & 63) >> 4)); }

// Keyboard vectors are far addresses that name registered handlers. Delivering a raw event
// byte calls the handler at the current vector; a handler passes the byte on by calling
// ChainKeyboard with the vector it saved. The BIOS vector takes the byte and does nothing more
// (typed keys reach the queue on their own path).
uint32_t RegisterKeyboardHandler(KeyboardHandler handler);
void ChainKeyboard(uint32_t farAddress, uint8_t eventByte);
void DeliverScanCode(Machine& machine, uint8_t eventByte);

}  // namespace platform
