// The page's backend. The program's clock counts retraces as the headless machine's does, moved
// only by the program's waits; the page's visible time (which stands still while the page is
// hidden) only paces those waits, and keys are let in at the next retrace start after they came.
// The time of day is the run's own, from a start time taken once. So a game played here is
// decided by the retraces its keys came at, and its recording replays exactly anywhere.
// A changed display is handed to the page to draw when the browser paints, and every sleep is a
// pause that hands the browser its turn (ASYNCIFY), never a spin. The PC model above does the rest.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>

#include "platform/machine/backend.h"
#include "platform/run/run_clock.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_machines.h"
#include "platform/window/layout.h"
#include "platform/window/mouse.h"
#include "platform/window/sdl_input.h"
#include "platform/window/sdl_keys.h"

extern "C" {
// From web_library.js.
void gr_web_show(const uint8_t* frame, const uint8_t* colours, int picture);
double gr_web_clock();
int gr_web_hidden();
int gr_web_key_for_control(const char* code);
double gr_web_time_of_day();
void gr_web_toggle_fullscreen();
void gr_web_paused(int paused);
void gr_web_announce(const char* words);
void gr_web_game_ended(const char* recording);
void gr_web_game_starts(double retrace, int playersGame);
}

namespace platform::web {
namespace {

constexpr char kCanvas[] = "#screen";
constexpr double kTicksPerMillisecond = kTicksPerSecond / 1000.0;
// A hidden page looks this often whether it is shown again; its clock stands still meanwhile.
constexpr unsigned kHiddenCheckMilliseconds = 200;
// A sleep without an end looks this often whether a key came.
constexpr double kLongestSleepMilliseconds = 15;
// Further behind the page's clock than this, the program's clock goes on from where it is.
constexpr int64_t kMostBehindTicks = kTicksPerSecond / 4;

class WebBackend : public Backend {
 public:
  explicit WebBackend(double startTime) : start_(gr_web_clock()), startTime_(startTime) {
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

  void Present(const uint8_t* frame, const uint8_t* colours, bool picture, const FrameChanges&) override {
    frame_ = frame;
    colours_ = colours;
    picture_ = picture;
    NoteChanges();
  }
  int64_t Now() override { return ticks_; }
  double TimeOfDay(int64_t ticks) override { return RunTimeOfDay(startTime_, ticks); }
  void SleepUntil(int64_t ticks, bool wakeOnInput) override {
    // Whatever the program changed before it sleeps is on the canvas by the browser's next paint.
    NoteChanges();
    // Without a time limit only input ends the sleep.
    const bool wake = wakeOnInput || ticks == INT64_MAX;
    while (true) {
      if (gr_web_hidden()) {
        emscripten_sleep(kHiddenCheckMilliseconds);
        continue;
      }
      if (wake && (!events_.empty() || keysHeld_.HasDue(ticks_))) return;
      // A key on its way ends the sleep at its retrace, as a scripted key ends a headless one.
      int64_t target = ticks;
      if (std::optional<int64_t> key = keysHeld_.NextTicks(); wake && key) target = std::min(target, *key);
      const int64_t real = RealTicks();
      if (real >= target) {
        ticks_ = std::max(ticks_, target);
        break;
      }
      double ms = target == INT64_MAX ? kLongestSleepMilliseconds
                                      : static_cast<double>(target - real) / kTicksPerMillisecond;
      if (wake) ms = std::min(ms, kLongestSleepMilliseconds);
      // Events are handled only while the program gives the browser its turn, here.
      emscripten_sleep(static_cast<unsigned>(std::max(1.0, std::ceil(ms))));
    }
    // Every retrace the program waits for still comes, so a run stays the same; only the
    // moments are later than the page's clock, as a starved tab needs.
    if (RealTicks() - ticks_ > kMostBehindTicks) start_ = gr_web_clock() - ticks_ / kTicksPerMillisecond;
  }
  std::optional<InputEvent> NextEvent() override {
    if (events_.empty()) return keysHeld_.Take(ticks_);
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
  // The page offers the game to share and to watch.
  // The page's screen-reader line says how the game stands.
  void Announce(const std::string& words) override { gr_web_announce(words.c_str()); }
  void GameEnded(const std::string& recording) override { gr_web_game_ended(recording.c_str()); }
  // Where the game that ends next started (its link and GIF open there), and whether the
  // player's game is under way (a page hidden meanwhile pauses it).
  void GameStarts(int64_t retrace, bool playersGame) override {
    gr_web_game_starts(static_cast<double>(retrace), playersGame ? 1 : 0);
  }

 private:
  // The page is told only when display memory or the colours differ from what it was last
  // told of, and draws at its next paint: at most once a paint, and never for a still picture.
  // The page's visible time since the run started, as ticks.
  int64_t RealTicks() const { return static_cast<int64_t>((gr_web_clock() - start_) * kTicksPerMillisecond); }

  // The keys decide a run and wait for their retrace; the pointer and buttons need not wait.
  void PushKey(InputEvent event) {
    keysHeld_.Arrive(std::move(event), InputGate::RetraceFor(ticks_, RealTicks()));
  }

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
    window::KeyOutcome outcome = keys_.OnKey(event);
    for (int i = 0; i < outcome.scanCount; ++i) PushKey(InputEvent::Scan(outcome.scanBytes[i]));
    // Full screen may only be asked for inside the key's own event, so it is done here.
    if (outcome.toggleFullscreen) gr_web_toggle_fullscreen();
    bool shortcut = e.ctrlKey || e.metaKey;
    if (down && printable && !shortcut) {
      SDL_TextInputEvent text{};
      std::strncpy(text.text, key.c_str(), sizeof text.text - 1);
      keys_.OnText(text);
    }
    while (std::optional<std::string> typed = keys_.Pop()) PushKey(InputEvent::Typed(std::move(*typed)));
    // The browser keeps its shortcuts and function keys; every other key is the game's.
    bool functionKey = *scancode >= SDL_SCANCODE_F1 && *scancode <= SDL_SCANCODE_F12;
    return !shortcut && !functionKey;
  }

  // The canvas is the picture and nothing else, whatever size the page gives it.
  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto* backend = static_cast<WebBackend*>(self);
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    const window::Rect picture{0, 0, std::max(1, static_cast<int>(std::lround(w))),
                               std::max(1, static_cast<int>(std::lround(h)))};
    int x = 0, y = 0;
    window::PixelsToMouseUnits(e->targetX, e->targetY, picture, &x, &y);
    backend->events_.push_back(InputEvent::Pointer(static_cast<int16_t>(x), static_cast<int16_t>(y)));
    if (type != EMSCRIPTEN_EVENT_MOUSEMOVE) {
      if (int16_t bit = window::MouseButtonBit(e->button + 1)) {
        backend->events_.push_back(InputEvent::Button(bit, type == EMSCRIPTEN_EVENT_MOUSEDOWN));
      }
    }
    return false;
  }

  double start_;        // the page's clock when the program's clock showed 0
  double startTime_;    // the time of day the run started at
  int64_t ticks_ = 0;   // the program's clock
  InputGate keysHeld_;  // typed keys and scan codes, until their retrace
  const uint8_t* frame_ = nullptr;
  const uint8_t* colours_ = nullptr;
  bool picture_ = false;
  std::array<uint8_t, kFrameBytes + kPaletteBytes> notified_{};
  std::optional<bool> notifiedPicture_;
  window::KeyboardInput keys_;
  std::deque<InputEvent> events_;
};

}  // namespace

std::unique_ptr<Machine> CreateWebMachine(const HostOptions& options, std::string*) {
  const double startTime = options.startTimeGiven ? options.startTime : gr_web_time_of_day();
  return std::make_unique<Machine>(options, std::make_unique<WebBackend>(startTime));
}

}  // namespace platform::web
