// What the program sees of the machine it runs on: the PC model standing in for the BIOS video
// service, the VGA display and colour table, the keyboard, the clock, the mouse driver and the
// keyboard interrupt. Backends (a window over SDL2, a deterministic headless one) sit under it
// through platform/machine/backend.h. Nothing above this layer knows which one runs.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/command_line/options.h"
#include "platform/dos/frame_changes.h"
#include "platform/dos/frame_size.h"
#include "platform/machine/backend.h"

namespace platform {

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

// The PC the program runs on: the BIOS video service, display memory at A000h and the colour
// table, the retrace clock, the keyboard (its interrupt vector and the typed-key buffer), the
// mouse driver, and the screenshots and run limits of the host options. It behaves the same on
// every backend; the backend only shows frames, keeps time and brings input.
class Machine {
 public:
  // Sees every input as it is taken, with the retrace it came at (for recording a run).
  using InputObserver = std::function<void(int64_t retrace, const InputEvent& event)>;

  // `observer` sees input from the very start, the keys due at retrace 0 included.
  Machine(const HostOptions& options, std::unique_ptr<Backend> backend, InputObserver observer = {});
  virtual ~Machine() = default;

  // Display. SetMode takes the BIOS function-and-mode word (high byte 0 = set mode).
  void SetMode(uint16_t ax);
  uint16_t Mode() const { return mode_; }
  // The program wrote the 64,000-byte display frame at A000h: all of it, from `frame` (copied
  // there first when it is not display memory itself), or, as the frame flip tells it, the
  // parts of display memory in `changed`.
  void WriteFrame(const uint8_t* frame);
  void WriteFrame(const FrameChanges& changed);
  // The parts of the picture that may look different from what was last presented: the
  // frame's changed pieces, or everything after a mode set or a colour-table write. Kept
  // until the next present, for a presenter that shows only what changed.
  const FrameChanges& DisplayChanges() const { return displayChanges_; }
  // The colour table, whole, 768 six-bit values in index order.
  void WriteColours(const uint8_t* rgb);
  void ReadColours(uint8_t* rgb) const;
  bool InRetrace();
  // Returns at the start of the next vertical retrace (not the one under way). Sleeps, never spins.
  void WaitRetraceStart();

  // Clock: ticks since the machine started, and the time of day (seconds since midnight,
  // whole hundredths) the run's clock shows now.
  int64_t Ticks() { return backend_->Now(); }
  double TimeOfDay() { return backend_->TimeOfDay(backend_->Now()); }
  // Waits `seconds` (0 = no limit) or until a typed key is queued, whichever comes first.
  // The key stays queued.
  void SleepOrKey(double seconds);

  // Typed keys: 1 character, or 0 followed by the PC scan code for extended keys.
  std::optional<std::string> PollKey();

  // The program is at a point from which, without another key, it would only repeat what it
  // has shown (`where`: the game at its menu, whose demos start by themselves). A run whose
  // key script is spent, with no key waiting and every screenshot taken, ends here (status 3)
  // unless --max-retraces sets its end; a machine whose input never ends goes on.
  void AtRest(const std::string& where);

  // Keyboard interrupt vector stand-in: raw scan-code bytes go to the handler the vector names.
  uint32_t KeyboardVector() const { return keyboardVector_; }
  void SetKeyboardVector(uint32_t farAddress) { keyboardVector_ = farAddress; }

  // Mouse driver functions 0 (reset: -1 when present), 3, 4, 7 and 8. Virtual so that a test
  // can stand in for a driver that answers otherwise.
  virtual int16_t MouseReset();
  virtual MouseReading MouseState();
  virtual void MouseSetPosition(int16_t x, int16_t y);
  virtual void MouseSetHorizontalRange(int16_t lo, int16_t hi);
  virtual void MouseSetVerticalRange(int16_t lo, int16_t hi);

  // A word on how the program stands ("paused"; "" for none), shown beside the program's
  // title where the machine has one: the window's title bar.
  void ShowStatus(const std::string& status);
  const std::string& Status() const { return status_; }
  // A few words a window draws over the picture ("Paused", "Demo"; "" for none), never into
  // display memory: screenshots, traces and GIFs stay as the program drew them.
  void ShowMark(const std::string& mark);
  const std::string& Mark() const { return mark_; }
  // The program's state in a few words, for those who cannot see the picture (a page's
  // screen-reader line). Said again even when unchanged: the page may have said other words.
  void Announce(const std::string& words) {
    announcement_ = words;
    backend_->Announce(words);
  }
  const std::string& Announcement() const { return announcement_; }

  // A request to end the program from outside (window closed, SIGINT, SIGTERM, SIGHUP).
  bool QuitRequested();
  // The program is ending: a display that went away unnoticed is found now (DisplayLoss).
  void CheckDisplay() { backend_->CheckDisplay(); }
  void RequestQuit() { quitRequested_ = true; }

  // Takes in the input that has arrived: typed keys into the buffer, scan codes to the
  // keyboard vector, the pointer into the mouse driver. Every input passes here.
  void TakeInput();
  void SetInputObserver(InputObserver observer) { observer_ = std::move(observer); }

  // What the display shows now: 320 x 200 RGB, 8 bits per channel, through the colour table.
  void RenderRgb(uint8_t* rgb) const;
  const uint8_t* Frame() const;
  const uint8_t* Colours() const { return colours_; }
  int64_t Retraces() { return Ticks() / kTicksPerRetrace; }
  int FramesWritten() const { return framesWritten_; }
  int ColourWrites() const { return colourWrites_; }
  int ModeSets() const { return modeSets_; }
  // Screenshots asked for at retraces the run has not reached (yet).
  size_t UnreachedScreenshots() const { return screenshots_.size() - nextScreenshot_; }
  // For a run that has ended: one line on standard error for each screenshot it never
  // reached, each counted as a picture not written (PngWriteFailures).
  void ReportUnreachedScreenshots();
  Backend& backend() { return *backend_; }
  const HostOptions& Options() const { return options_; }

  // The program says a game starts now: a replay shows the run from its first game (later calls
  // do nothing), or from the first at or after HostOptions::replayShowsFrom, unless it is shown
  // from the start. `playersGame`: the player's, not a demo.
  void MarkGameStart(bool playersGame);
  bool Showing() const { return showing_; }
  // The run so far as a recording, as --record would have written it: the machine keeps one
  // of every run, so that a game can be kept after it was played.
  std::string RecordingSoFar();
  // Notes a header line in this run's recording and in the recordings being written.
  void NoteInRecording(const std::string& line);
  // A game the player played has ended; `recording` replays it (see Backend::GameEnded).
  void OfferPlayedGame(const std::string& recording) { backend_->GameEnded(recording); }

 protected:
  // Sleeps until `ticks` (or input, when `wakeOnInput`), then does what falls due: the
  // screenshots, the run limit, the input, and showing a changed display.
  void SleepTo(int64_t ticks, bool wakeOnInput);

 private:
  void TakeDueScreenshots(int64_t uptoTicks);
  // Tells options.shownRetraces of the retraces the clock has passed, up to `uptoTicks`.
  void PassShownRetraces(int64_t uptoTicks);
  void PresentIfChanged();

  HostOptions options_;
  std::unique_ptr<Backend> backend_;
  std::vector<Screenshot> screenshots_;
  size_t nextScreenshot_ = 0;
  uint16_t mode_ = 3;
  uint8_t colours_[kPaletteBytes] = {};
  bool changed_ = true;
  bool showing_ = false, gameStarted_ = false;
  int64_t shownUpTo_ = 0;  // the retraces before this one have been passed on as shown
  std::string recordingNotes_, recordingKeys_;
  FrameChanges displayChanges_;
  std::deque<std::string> keys_;
  bool inputEnded_ = false;
  std::string status_, mark_, announcement_;
  uint32_t keyboardVector_ = kBiosKeyboardVector;
  bool quitRequested_ = false;
  InputObserver observer_;
  int framesWritten_ = 0, colourWrites_ = 0, modeSets_ = 0;
  MouseReading mouse_{320, 100, 0};
  int16_t mouseXMin_ = 0, mouseXMax_ = 639, mouseYMin_ = 0, mouseYMax_ = 199;
};

// Why the display went away during the run, "" while it has not: the window's connection to
// its display was lost (the X server killed, a logout, a dropped remote link), or another program
// destroyed the window. The machine then asks the program to end, and the program's envelope
// says so in one line and ends with status 1. A new machine starts with none.
const std::string& DisplayLoss();
void NoteDisplayLoss(const std::string& why);

// The machine the program runs on; set once at start-up.
Machine& Current();
bool HasCurrent();
void SetCurrent(std::unique_ptr<Machine> machine);
void ClearCurrent();

// The colour table a mode change to 13h loads: black at 0, the sixteen text colours, a grey
// ramp and colour sweeps. Made by rule here, not copied from any adapter.
void DefaultColours(uint8_t* rgb);

// Six-bit colour value to eight bits as the display shows it: 63 becomes 255.
// What a display shows for `frame` through `colours`: 320 x 200 RGB, 8 bits per channel; black
// when it shows no picture (text mode).
void RenderRgb(const uint8_t* frame, const uint8_t* colours, bool picture, uint8_t* rgb);

inline uint8_t Expand6(uint8_t v) { return static_cast<uint8_t>(((v & 63) << 2) | ((v & 63) >> 4)); }

// Keyboard vectors are far addresses that name registered handlers. Delivering a raw event
// byte calls the handler at the current vector; a handler passes the byte on by calling
// ChainKeyboard with the vector it saved. The BIOS vector takes the byte and does nothing more
// (typed keys reach the queue on their own path).
uint32_t RegisterKeyboardHandler(KeyboardHandler handler);
void ChainKeyboard(uint32_t farAddress, uint8_t eventByte);
void DeliverScanCode(Machine& machine, uint8_t eventByte);

}  // namespace platform
