// The page's backend: the retrace clock from the page's visible time (it stands still while the
// page is hidden), a changed display handed to the page to draw when the browser paints, keys and the
// pointer from the page's events, and every sleep a pause that hands the browser its turn
// (ASYNCIFY), never a spin. The PC model above does the rest.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>

#include "platform/backend.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_layout.h"
#include "platform/sdl/sdl_mouse.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_machines.h"

extern "C" {
// From web_library.js.
void gr_web_show(const uint8_t* frame, const uint8_t* colours, int picture);
double gr_web_clock();
int gr_web_hidden();
int gr_web_key_for_control(const char* code);
double gr_web_time_of_day();
void gr_web_toggle_fullscreen();
void gr_web_paused(int paused);
}

namespace platform::web {
namespace {

constexpr char kCanvas[] = "#screen";
constexpr double kTicksPerMillisecond = kTicksPerSecond / 1000.0;
// A hidden page looks this often whether it is shown again; its clock stands still meanwhile.
constexpr unsigned kHiddenCheckMilliseconds = 200;

class WebBackend : public Backend {
 public:
  WebBackend() : start_(gr_web_clock()) {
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
    gr_web_show(nullptr, nullptr, 0);
    gr_web_paused(0);
  }

  void Present(const uint8_t* frame, const uint8_t* colours, bool picture) override {
    frame_ = frame;
    colours_ = colours;
    picture_ = picture;
    NoteChanges();
  }
  int64_t Now() override { return static_cast<int64_t>((gr_web_clock() - start_) * kTicksPerMillisecond); }
  double TimeOfDay(int64_t) override { return gr_web_time_of_day(); }
  void SleepUntil(int64_t ticks, bool wakeOnInput) override {
    // Whatever the program changed before it sleeps is on the canvas by the browser's next paint.
    NoteChanges();
    while (true) {
      if (gr_web_hidden()) {
        emscripten_sleep(kHiddenCheckMilliseconds);
        continue;
      }
      int64_t now = Now();
      if (now >= ticks || (wakeOnInput && !events_.empty())) break;
      double ms = static_cast<double>(ticks - now) / kTicksPerMillisecond;
      // Events are handled only while the program gives the browser its turn, here.
      emscripten_sleep(static_cast<unsigned>(std::max(1.0, std::ceil(ms))));
    }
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
  // The game's one status is its pause, which the page says beside the picture.
  void ShowStatus(const std::string& status) override { gr_web_paused(status.empty() ? 0 : 1); }

 private:
  // The page is told only when display memory or the colours differ from what it was last
  // told of, and draws at its next paint: at most once a paint, and never for a still picture.
  void NoteChanges() {
    if (!frame_) return;
    const bool changed =
        picture_ != notifiedPicture_ ||
        (picture_ && (std::memcmp(frame_, notified_.data(), kFrameBytes) != 0 ||
                      std::memcmp(colours_, notified_.data() + kFrameBytes, kPaletteBytes) != 0));
    if (!changed) return;
    std::memcpy(notified_.data(), frame_, kFrameBytes);
    std::memcpy(notified_.data() + kFrameBytes, colours_, kPaletteBytes);
    notifiedPicture_ = picture_;
    gr_web_show(frame_, colours_, picture_ ? 1 : 0);
  }

  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
    return static_cast<WebBackend*>(self)->Key(type == EMSCRIPTEN_EVENT_KEYDOWN, *e);
  }

  // The key goes through the window machine's own rules, as the SDL events it stands for.
  bool Key(bool down, const EmscriptenKeyboardEvent& e) {
    // Tab moves between the page's buttons, and Enter or Space press the one that has focus.
    if (gr_web_key_for_control(e.code)) return false;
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

  // The canvas is the picture and nothing else, whatever size the page gives it.
  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto* backend = static_cast<WebBackend*>(self);
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    const sdl::Rect picture{0, 0, std::max(1, static_cast<int>(std::lround(w))),
                            std::max(1, static_cast<int>(std::lround(h)))};
    int x = 0, y = 0;
    sdl::PixelsToMouseUnits(e->targetX, e->targetY, picture, &x, &y);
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
  std::array<uint8_t, kFrameBytes + kPaletteBytes> notified_{};
  std::optional<bool> notifiedPicture_;
  sdl::KeyboardInput keys_;
  std::deque<InputEvent> events_;
};

}  // namespace

std::unique_ptr<Machine> CreateWebMachine(const HostOptions& options, std::string*) {
  return std::make_unique<Machine>(options, std::make_unique<WebBackend>());
}

}  // namespace platform::web
