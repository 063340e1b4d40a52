// The page's backend: the retrace clock from performance.now(), the picture on a canvas, keys
// and the pointer from the page's events, and every sleep a pause that hands the browser its
// turn (ASYNCIFY), never a spin. The PC model above does the rest.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/backend.h"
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
constexpr double kTicksPerMillisecond = kTicksPerSecond / 1000.0;

class WebBackend : public Backend {
 public:
  WebBackend() : start_(emscripten_get_now()) {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKey);
    emscripten_set_mousemove_callback(kCanvas, this, true, OnMouse);
    emscripten_set_mousedown_callback(kCanvas, this, true, OnMouse);
    emscripten_set_mouseup_callback(kCanvas, this, true, OnMouse);
  }
  ~WebBackend() override {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    emscripten_set_mousemove_callback(kCanvas, nullptr, true, nullptr);
    emscripten_set_mousedown_callback(kCanvas, nullptr, true, nullptr);
    emscripten_set_mouseup_callback(kCanvas, nullptr, true, nullptr);
    gr_web_present(nullptr, 0, 0, 0, 0, 0, 0, 0);
  }

  void Present(const uint8_t* frame, const uint8_t* colours, bool picture) override {
    frame_ = frame;
    colours_ = colours;
    picture_ = picture;
    Draw();
  }
  int64_t Now() override {
    return static_cast<int64_t>((emscripten_get_now() - start_) * kTicksPerMillisecond);
  }
  double TimeOfDay(int64_t) override { return gr_web_time_of_day(); }
  void SleepUntil(int64_t ticks, bool wakeOnInput) override {
    while (true) {
      int64_t now = Now();
      if (now >= ticks || (wakeOnInput && !events_.empty())) break;
      double ms = static_cast<double>(ticks - now) / kTicksPerMillisecond;
      // Events are handled only while the program gives the browser its turn, here.
      emscripten_sleep(static_cast<unsigned>(std::max(1.0, std::ceil(ms))));
    }
    RedrawIfResized();
  }
  std::optional<InputEvent> NextEvent() override {
    if (events_.empty()) return std::nullopt;
    InputEvent event = std::move(events_.front());
    events_.pop_front();
    return event;
  }
  // Closing the tab ends the page outright; there is no one to ask.
  bool QuitRequested() override { return false; }
  // A page cannot move the visible pointer.
  void MovePointer(int16_t, int16_t) override {}

 private:
  void RedrawIfResized() {
    int w = 0, h = 0;
    gr_web_canvas_size(&w, &h);
    if (w == canvasW_ && h == canvasH_) return;
    canvasW_ = w;
    canvasH_ = h;
    if (frame_) Draw();
  }

  void Draw() {
    if (canvasW_ == 0) gr_web_canvas_size(&canvasW_, &canvasH_);
    layout_ = sdl::LayoutPicture(std::max(canvasW_, 1), std::max(canvasH_, 1), false);
    if (picture_) {
      for (int i = 0; i < kFrameBytes; ++i) {
        const uint8_t* c = &colours_[frame_[i] * 3];
        for (int k = 0; k < 3; ++k) rgba_[i * 4 + k] = Expand6(c[k]);
        rgba_[i * 4 + 3] = 255;
      }
    }
    const sdl::Rect& d = layout_.dest;
    gr_web_present(rgba_.data(), picture_, layout_.stageW, layout_.stageH, d.x, d.y, d.w, d.h);
  }

  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
    return static_cast<WebBackend*>(self)->Key(type == EMSCRIPTEN_EVENT_KEYDOWN, *e);
  }

  // The key goes through the window machine's own rules, as the SDL events it stands for.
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
    for (int i = 0; i < outcome.scanCount; ++i) events_.push_back(InputEvent::Scan(outcome.scanBytes[i]));
    // Full screen may only be asked for inside the key's own event, so it is done here.
    if (outcome.toggleFullscreen) gr_web_toggle_fullscreen();
    bool shortcut = e.ctrlKey || e.metaKey;
    if (down && printable && !shortcut) {
      SDL_TextInputEvent text{};
      std::strncpy(text.text, key.c_str(), sizeof text.text - 1);
      keys_.OnText(text);
    }
    while (std::optional<std::string> typed = keys_.Pop())
      events_.push_back(InputEvent::Typed(std::move(*typed)));
    // The browser keeps its shortcuts and function keys; every other key is the game's.
    bool functionKey = *scancode >= SDL_SCANCODE_F1 && *scancode <= SDL_SCANCODE_F12;
    return !shortcut && !functionKey;
  }

  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto* backend = static_cast<WebBackend*>(self);
    double ratio = gr_web_pixel_ratio();
    int x = 0, y = 0;
    sdl::PixelsToMouseUnits(e->targetX * ratio, e->targetY * ratio, backend->layout_.dest, &x, &y);
    backend->events_.push_back(InputEvent::Pointer(static_cast<int16_t>(x), static_cast<int16_t>(y)));
    if (type != EMSCRIPTEN_EVENT_MOUSEMOVE) {
      if (int16_t bit = sdl::MouseButtonBit(e->button + 1)) {
        backend->events_.push_back(InputEvent::Button(bit, type == EMSCRIPTEN_EVENT_MOUSEDOWN));
      }
    }
    return false;
  }

  double start_;
  const uint8_t* frame_ = nullptr;
  const uint8_t* colours_ = nullptr;
  bool picture_ = false;
  int canvasW_ = 0, canvasH_ = 0;
  sdl::PictureLayout layout_;
  std::vector<uint8_t> rgba_ = std::vector<uint8_t>(kFrameBytes * 4);
  sdl::KeyboardInput keys_;
  std::deque<InputEvent> events_;
};

}  // namespace

std::unique_ptr<Machine> CreateWebMachine(const HostOptions& options, std::string*) {
  return std::make_unique<Machine>(options, std::make_unique<WebBackend>());
}

}  // namespace platform::web
