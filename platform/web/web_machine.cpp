// The real-time machine in a page: the retrace clock from performance.now(), the picture on
// a canvas at each retrace, keys and the pointer from the page's events, and every wait a
// sleep that hands the browser its turn (ASYNCIFY), never a spin.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_layout.h"
#include "platform/sdl/sdl_mouse.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_machines.h"

extern "C" {
// From web_library.js.
void gr_web_present(const uint8_t* rgba, int shown, int stageW, int stageH, int x, int y, int w, int h);
void gr_web_canvas_size(int* w, int* h);
double gr_web_time_of_day();
double gr_web_pixel_ratio();
void gr_web_toggle_fullscreen();
}

namespace platform::web {
namespace {

constexpr char kCanvas[] = "#screen";
constexpr int64_t kRetraceLengthTicks = 60;
constexpr double kTicksPerMillisecond = kTicksPerSecond / 1000.0;

int64_t NextRetraceStart(int64_t ticks) { return (ticks / kTicksPerRetrace + 1) * kTicksPerRetrace; }

class WebMachine : public Machine {
 public:
  WebMachine() : start_(emscripten_get_now()) {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKey);
    emscripten_set_mousemove_callback(kCanvas, this, true, OnMouse);
    emscripten_set_mousedown_callback(kCanvas, this, true, OnMouse);
    emscripten_set_mouseup_callback(kCanvas, this, true, OnMouse);
  }
  ~WebMachine() override {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    emscripten_set_mousemove_callback(kCanvas, nullptr, true, nullptr);
    emscripten_set_mousedown_callback(kCanvas, nullptr, true, nullptr);
    emscripten_set_mouseup_callback(kCanvas, nullptr, true, nullptr);
    mode_ = 3;
    Present();
  }

  void SetMode(uint16_t ax) override {
    if (ax >> 8) return;  // another video function, not a mode change
    mode_ = ax & 0x7F;
    if (mode_ == 0x13) {
      DefaultColours(colours_);
      std::memset(frame_, 0, sizeof frame_);
    }
    changed_ = true;
  }
  uint16_t Mode() const override { return mode_; }
  void WriteFrame(const uint8_t* frame) override {
    if (std::memcmp(frame_, frame, kFrameBytes) == 0) return;
    std::memcpy(frame_, frame, kFrameBytes);
    changed_ = true;
  }
  void WriteColours(const uint8_t* rgb) override {
    if (std::memcmp(colours_, rgb, kPaletteBytes) == 0) return;
    std::memcpy(colours_, rgb, kPaletteBytes);
    changed_ = true;
  }
  void ReadColours(uint8_t* rgb) override { std::memcpy(rgb, colours_, kPaletteBytes); }

  bool InRetrace() override {
    int64_t now = Ticks();
    ServiceRetrace(now / kTicksPerRetrace);
    return now % kTicksPerRetrace < kRetraceLengthTicks;
  }
  void WaitRetraceStart() override {
    int64_t start = NextRetraceStart(Ticks());
    SleepUntil(start, false);
    ServiceRetrace(start / kTicksPerRetrace);
  }

  int64_t Ticks() override { return static_cast<int64_t>((emscripten_get_now() - start_) * kTicksPerMillisecond); }
  double TimeOfDay() override { return gr_web_time_of_day(); }
  void SleepOrKey(double seconds) override {
    int64_t now = Ticks();
    bool limited = seconds > 0;
    int64_t deadline = limited ? now + std::llround(seconds * kTicksPerSecond) : 0;
    while (!keys_.HasKey()) {
      int64_t retrace = NextRetraceStart(Ticks());
      int64_t until = limited ? std::min(retrace, deadline) : retrace;
      SleepUntil(until, true);
      now = Ticks();
      if (now >= retrace) ServiceRetrace(now / kTicksPerRetrace);
      if (limited && now >= deadline) return;
    }
  }
  std::optional<std::string> PollKey() override { return keys_.Pop(); }

  uint32_t KeyboardVector() override { return keyboardVector_; }
  void SetKeyboardVector(uint32_t farAddress) override { keyboardVector_ = farAddress; }

  int16_t MouseReset() override {
    mouse_.Reset();
    return -1;
  }
  MouseReading MouseState() override { return mouse_.Reading(); }
  // A page cannot move the pointer; the driver keeps the position until the pointer moves.
  void MouseSetPosition(int16_t x, int16_t y) override { mouse_.SetPosition(x, y); }
  void MouseSetHorizontalRange(int16_t lo, int16_t hi) override { mouse_.SetHorizontalRange(lo, hi); }
  void MouseSetVerticalRange(int16_t lo, int16_t hi) override { mouse_.SetVerticalRange(lo, hi); }
  // Closing the tab ends the page outright; there is no one to ask.
  bool QuitRequested() override { return false; }

 private:
  // Keys that go through the key queue or scan codes while this sleeps, as events are only
  // handled when the program gives the browser its turn.
  void SleepUntil(int64_t ticks, bool untilKey) {
    while (true) {
      int64_t now = Ticks();
      if (now >= ticks || (untilKey && keys_.HasKey())) return;
      double ms = static_cast<double>(ticks - now) / kTicksPerMillisecond;
      emscripten_sleep(static_cast<unsigned>(std::max(1.0, std::ceil(ms))));
    }
  }

  void ServiceRetrace(int64_t retrace) {
    if (retrace == servicedRetrace_) return;
    servicedRetrace_ = retrace;
    int w = 0, h = 0;
    gr_web_canvas_size(&w, &h);
    if (w != canvasW_ || h != canvasH_) {
      canvasW_ = w;
      canvasH_ = h;
      changed_ = true;
    }
    if (changed_) Present();
  }

  void Present() {
    changed_ = false;
    layout_ = sdl::LayoutPicture(std::max(canvasW_, 1), std::max(canvasH_, 1), false);
    bool shown = mode_ == 0x13;
    if (shown) {
      std::vector<uint8_t> rgb(kFrameBytes * 3);
      RenderRgb(rgb.data());
      for (int i = 0; i < kFrameBytes; ++i) {
        std::memcpy(&rgba_[i * 4], &rgb[i * 3], 3);
        rgba_[i * 4 + 3] = 255;
      }
    }
    const sdl::Rect& d = layout_.dest;
    gr_web_present(rgba_.data(), shown, layout_.stageW, layout_.stageH, d.x, d.y, d.w, d.h);
  }

  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
    return static_cast<WebMachine*>(self)->Key(type == EMSCRIPTEN_EVENT_KEYDOWN, *e);
  }

  bool Key(bool down, const EmscriptenKeyboardEvent& e) {
    std::optional<SDL_Scancode> scancode = ScancodeForCode(e.code);
    if (!scancode) return false;
    std::string key = e.key;
    bool printable = key.size() == 1;
    SDL_KeyboardEvent event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.repeat = e.repeat ? 1 : 0;
    event.keysym.scancode = *scancode;
    uint16_t mods = 0;
    if (e.altKey) mods |= KMOD_ALT;
    if (e.ctrlKey) mods |= KMOD_CTRL;
    if (e.shiftKey) mods |= KMOD_SHIFT;
    // A keypad key that types a character does so because Num Lock is on.
    if (printable && std::strncmp(e.code, "Numpad", 6) == 0) mods |= KMOD_NUM;
    event.keysym.mod = mods;
    sdl::KeyOutcome outcome = keys_.OnKey(event);
    if (outcome.toggleFullscreen) gr_web_toggle_fullscreen();
    for (int i = 0; i < outcome.scanCount; ++i) DeliverScanCode(*this, outcome.scanBytes[i]);
    bool shortcut = e.ctrlKey || e.metaKey;
    if (down && printable && !shortcut) {
      SDL_TextInputEvent text{};
      std::strncpy(text.text, key.c_str(), sizeof text.text - 1);
      keys_.OnText(text);
    }
    // The browser keeps its shortcuts and function keys; every other key is the game's.
    bool functionKey = *scancode >= SDL_SCANCODE_F1 && *scancode <= SDL_SCANCODE_F12;
    return !shortcut && !functionKey;
  }

  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto* machine = static_cast<WebMachine*>(self);
    double ratio = gr_web_pixel_ratio();
    int x = 0, y = 0;
    sdl::PixelsToMouseUnits(e->targetX * ratio, e->targetY * ratio, machine->layout_.dest, &x, &y);
    machine->mouse_.SetPosition(x, y);
    if (type != EMSCRIPTEN_EVENT_MOUSEMOVE) {
      int16_t bit = sdl::MouseButtonBit(e->button + 1);
      if (bit) machine->mouse_.SetButton(bit, type == EMSCRIPTEN_EVENT_MOUSEDOWN);
    }
    return false;
  }

  double start_;
  uint16_t mode_ = 3;
  bool changed_ = true;
  int64_t servicedRetrace_ = -1;
  int canvasW_ = 0, canvasH_ = 0;
  sdl::PictureLayout layout_;
  std::vector<uint8_t> rgba_ = std::vector<uint8_t>(kFrameBytes * 4);
  sdl::KeyboardInput keys_;
  sdl::MouseDriver mouse_;
  uint32_t keyboardVector_ = kBiosKeyboardVector;
};

}  // namespace

std::unique_ptr<Machine> CreateWebMachine(const HostOptions&, std::string*) {
  return std::make_unique<WebMachine>();
}

}  // namespace platform::web
