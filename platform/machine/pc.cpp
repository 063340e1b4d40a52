// The PC model: what a mode set, a frame, the colour table, the retrace, the keyboard and the
// mouse driver do, the same on every backend.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/command_line/program_name.h"
#include "platform/command_line/quoted_field.h"
#include "platform/dos/dos_memory.h"
#include "platform/machine/platform.h"
#include "platform/png/png_writer.h"
#include "platform/run/key_script.h"
#include "platform/run/quit_signal.h"
#include "platform/run/recorder.h"

namespace platform {
namespace {

// A vertical retrace lasts a small part of each period, as on the display it stands for.
constexpr int64_t kRetraceLengthTicks = 60;
// Longer sleeps than this (about 30 years) are taken as this, so the tick count cannot overflow.
constexpr double kLongestSleepSeconds = 1e9;

// The display frame lives at A000h as on the real adapter; what is shown is read from there.
uint8_t* DisplayMemory() { return dosmem::Window(dosmem::kDisplaySegment); }

}  // namespace

Machine::Machine(const HostOptions& options, std::unique_ptr<Backend> backend, InputObserver observer)
    : options_(options),
      backend_(std::move(backend)),
      screenshots_(options.screenshots),
      observer_(std::move(observer)) {
  std::stable_sort(screenshots_.begin(), screenshots_.end(),
                   [](const Screenshot& a, const Screenshot& b) { return a.retrace < b.retrace; });
  showing_ = options_.replayScript.empty() || options_.replayFromStart;
  if (showing_) backend_->StartShowing();
  // Nothing has been presented yet.
  displayChanges_.MarkAll();
  // Input due at the very start (a key scripted for retrace 0) is taken before the program runs.
  TakeInput();
}

void Machine::MarkGameStart(bool playersGame) {
  backend_->GameStarts(Retraces(), playersGame);
  if (gameStarted_ || Retraces() < options_.replayShowsFrom) return;
  gameStarted_ = true;
  if (showing_) return;
  showing_ = true;
  shownUpTo_ = Retraces();
  backend_->StartShowing();
}

std::string Machine::RecordingSoFar() {
  return VersionLine() + "\n" + StartTimeLine(backend_->TimeOfDay(0)) + "\n" + recordingNotes_ +
         recordingKeys_;
}

void Machine::NoteInRecording(const std::string& line) {
  recordingNotes_ += line + "\n";
  NoteInRecordings(line);
}

void Machine::PassShownRetraces(int64_t uptoTicks) {
  if (!options_.shownRetraces) return;
  if (!showing_) return;
  // The retraces whose start the clock has reached; the one starting at `uptoTicks` too, as a
  // screenshot of it would.
  const int64_t end = uptoTicks / kTicksPerRetrace + 1;
  if (end <= shownUpTo_) return;
  options_.shownRetraces(shownUpTo_, end - shownUpTo_, DisplayMemory(), colours_, mode_ == 0x13);
  shownUpTo_ = end;
}

void Machine::ReportUnreachedScreenshots() {
  if (nextScreenshot_ >= screenshots_.size()) return;
  const int64_t reached = Retraces();
  for (size_t i = nextScreenshot_; i < screenshots_.size(); ++i) {
    const Screenshot& shot = screenshots_[i];
    std::fprintf(stderr,
                 "%s: screenshot %s: not written: the run ended at retrace %lld, before retrace %lld\n",
                 ProgramName().c_str(), QuotedName(shot.path).c_str(), static_cast<long long>(reached),
                 static_cast<long long>(shot.retrace));
    CountPngNotWritten();
  }
  nextScreenshot_ = screenshots_.size();
  std::fflush(stderr);
}

const uint8_t* Machine::Frame() const { return DisplayMemory(); }

void Machine::SetMode(uint16_t ax) {
  // The low byte is the mode, as the video service takes it; a mode set clears the display,
  // and mode 13h loads its colour table.
  if ((ax >> 8) != 0) return;  // another video function, not a mode set
  ++modeSets_;
  mode_ = ax & 0xFF;
  std::memset(DisplayMemory(), 0, kFrameBytes);
  dosmem::NoteWrite(dosmem::kDisplaySegment, 0, kFrameBytes);
  if (mode_ == 0x13) DefaultColours(colours_);
  displayChanges_.MarkAll();
  changed_ = true;
  // A mode set shows at once: the window appears with the picture mode, not a retrace later.
  PresentIfChanged();
}

void Machine::WriteFrame(const uint8_t* frame) {
  if (frame != DisplayMemory()) {
    std::memcpy(DisplayMemory(), frame, kFrameBytes);
    dosmem::NoteWrite(dosmem::kDisplaySegment, 0, kFrameBytes);
  }
  FrameChanges all;
  all.MarkAll();
  WriteFrame(all);
}

void Machine::WriteFrame(const FrameChanges& changed) {
  displayChanges_.Add(changed);
  ++framesWritten_;
  changed_ = true;
}

void Machine::WriteColours(const uint8_t* rgb) {
  // The colour table keeps six bits of each value, as the hardware does.
  // Eight values a step: a byte at a time, the mask costs more than the rest of a fade step.
  for (int i = 0; i < kPaletteBytes; i += 8) {
    uint64_t eight;
    std::memcpy(&eight, rgb + i, sizeof eight);
    eight &= 0x3F3F3F3F3F3F3F3Full;
    std::memcpy(colours_ + i, &eight, sizeof eight);
  }
  // Every pixel may look different now.
  displayChanges_.MarkAll();
  ++colourWrites_;
  changed_ = true;
}

void Machine::ReadColours(uint8_t* rgb) const { std::memcpy(rgb, colours_, sizeof colours_); }

bool Machine::InRetrace() {
  // A program that watches the signal itself still gets its picture shown and its input read.
  const int64_t now = backend_->Now();
  TakeDueScreenshots(now);
  PassShownRetraces(now);
  TakeInput();
  PresentIfChanged();
  return now % kTicksPerRetrace < kRetraceLengthTicks;
}

void Machine::ShowStatus(const std::string& status) {
  if (status == status_) return;
  status_ = status;
  backend_->ShowStatus(status);
}

void Machine::ShowMark(const std::string& mark) {
  if (mark == mark_) return;
  mark_ = mark;
  backend_->ShowMark(mark);
}

bool Machine::QuitRequested() {
  // A signal is taken in as input, so that an observer (a recording) sees where it came.
  if (QuitSignalled() && !quitRequested_) TakeInput();
  return quitRequested_ || backend_->QuitRequested() || QuitSignalled() || !DisplayLoss().empty();
}

void Machine::WaitRetraceStart() {
  TakeInput();
  // Once an end is asked for, waits stop costing time, so fades finish at once.
  if (QuitRequested()) return;
  SleepTo((backend_->Now() / kTicksPerRetrace + 1) * kTicksPerRetrace, false);
}

void Machine::SleepOrKey(double seconds) {
  TakeInput();
  if (QuitRequested() || !keys_.empty() || seconds < 0) return;
  // Waiting for a key the script will never send, the run ends here, unless it is to go on:
  // to --max-retraces, or to the screenshots still to come (the picture waits as it is, so
  // they show it), as it goes on at the menu.
  const auto spent = [this] {
    return inputEnded_ && keys_.empty() && !QuitRequested() && options_.maxRetraces < 0 &&
           UnreachedScreenshots() == 0;
  };
  const auto stop = [this] {
    throw RunLimitReached{kExitRunLimit, "stopped at retrace " + std::to_string(Retraces()) +
                                             ": waiting for a key and the key script has no more keys"};
  };
  if (seconds == 0 && spent()) stop();
  int64_t deadline =
      seconds > 0 ? backend_->Now() + std::llround(std::min(seconds, kLongestSleepSeconds) * kTicksPerSecond)
                  : INT64_MAX;
  if (seconds == 0 && inputEnded_ && options_.maxRetraces < 0 && UnreachedScreenshots() > 0)
    deadline = screenshots_.back().retrace * kTicksPerRetrace;
  while (keys_.empty() && !QuitRequested() && backend_->Now() < deadline) {
    SleepTo(deadline, true);
    // An end asked for with the script's last entry is that end, not a script run out.
    if (seconds == 0 && spent()) stop();
  }
}

void Machine::SleepTo(int64_t ticks, bool wakeOnInput) {
  const int64_t limit = options_.maxRetraces >= 0 ? options_.maxRetraces * kTicksPerRetrace : INT64_MAX;
  const int64_t until = std::min(ticks, limit);
  // A picture changed just before a long wait (a flip, then a sleep or a wait for a key) is
  // shown at the next retrace start, as the adapter would scan it out, not when the wait ends.
  // Text mode shows no picture of ours, so there is nothing to show early.
  const int64_t nextRetrace = (backend_->Now() / kTicksPerRetrace + 1) * kTicksPerRetrace;
  if (changed_ && mode_ == 0x13 && nextRetrace < until) {
    backend_->SleepUntil(nextRetrace, wakeOnInput);
    if (backend_->Now() >= nextRetrace) PresentIfChanged();
  }
  backend_->SleepUntil(until, wakeOnInput);
  const int64_t now = backend_->Now();
  // Screenshots first: they show the display as the program left it before this moment.
  TakeDueScreenshots(std::min(now, limit));
  PassShownRetraces(std::min(now, limit));
  if (now >= limit) {
    throw RunLimitReached{kExitRunLimit,
                          "stopped at retrace " + std::to_string(options_.maxRetraces) + " (--max-retraces)"};
  }
  TakeInput();
  PresentIfChanged();
}

std::optional<std::string> Machine::PollKey() {
  TakeInput();
  if (keys_.empty()) return std::nullopt;
  std::string typed = std::move(keys_.front());
  keys_.pop_front();
  return typed;
}

void Machine::AtRest(const std::string& where) {
  TakeInput();
  if (!inputEnded_ || !keys_.empty() || options_.maxRetraces >= 0 || QuitRequested()) return;
  if (UnreachedScreenshots() > 0) return;
  throw RunLimitReached{kExitRunLimit, "stopped at retrace " + std::to_string(Retraces()) + ": " + where +
                                           " and the key script has no more keys"};
}

void Machine::TakeInput() {
  while (std::optional<InputEvent> event = backend_->NextEvent()) {
    if (observer_) observer_(backend_->Now() / kTicksPerRetrace, *event);
    if (std::string line; RecordingLine(backend_->Now() / kTicksPerRetrace, *event, &line))
      recordingKeys_ += line + "\n";
    switch (event->kind) {
      case InputEvent::Kind::kTyped: keys_.push_back(event->typed); break;
      case InputEvent::Kind::kScanCode: DeliverScanCode(*this, event->scanByte); break;
      case InputEvent::Kind::kPointer:
        mouse_.x = std::clamp(event->x, mouseXMin_, mouseXMax_);
        mouse_.y = std::clamp(event->y, mouseYMin_, mouseYMax_);
        break;
      case InputEvent::Kind::kButton:
        mouse_.buttons = static_cast<int16_t>(event->down ? (mouse_.buttons | event->buttons)
                                                          : (mouse_.buttons & ~event->buttons));
        break;
      case InputEvent::Kind::kQuit: quitRequested_ = true; break;
      case InputEvent::Kind::kInputEnd: inputEnded_ = true; break;
    }
  }
}

int16_t Machine::MouseReset() {
  // A reset puts the pointer in the middle of the full range, as a driver does.
  mouseXMin_ = 0;
  mouseXMax_ = 639;
  mouseYMin_ = 0;
  mouseYMax_ = 199;
  mouse_ = {320, 100, mouse_.buttons};
  return -1;
}

MouseReading Machine::MouseState() {
  TakeInput();
  return mouse_;
}

void Machine::MouseSetPosition(int16_t x, int16_t y) {
  mouse_.x = std::clamp(x, mouseXMin_, mouseXMax_);
  mouse_.y = std::clamp(y, mouseYMin_, mouseYMax_);
  backend_->MovePointer(mouse_.x, mouse_.y);
}

void Machine::MouseSetHorizontalRange(int16_t lo, int16_t hi) {
  // Limits come in either order; the smaller is the minimum.
  mouseXMin_ = std::min(lo, hi);
  mouseXMax_ = std::max(lo, hi);
  mouse_.x = std::clamp(mouse_.x, mouseXMin_, mouseXMax_);
}

void Machine::MouseSetVerticalRange(int16_t lo, int16_t hi) {
  mouseYMin_ = std::min(lo, hi);
  mouseYMax_ = std::max(lo, hi);
  mouse_.y = std::clamp(mouse_.y, mouseYMin_, mouseYMax_);
}

void RenderRgb(const uint8_t* frame, const uint8_t* colours, bool picture, uint8_t* rgb) {
  // Only mode 13h shows the frame; text mode has no picture of ours to show.
  if (!picture) {
    std::memset(rgb, 0, kFrameBytes * 3);
    return;
  }
  for (int i = 0; i < kFrameBytes; ++i) {
    const uint8_t* c = &colours[frame[i] * 3];
    rgb[i * 3 + 0] = Expand6(c[0]);
    rgb[i * 3 + 1] = Expand6(c[1]);
    rgb[i * 3 + 2] = Expand6(c[2]);
  }
}

void Machine::RenderRgb(uint8_t* rgb) const {
  platform::RenderRgb(DisplayMemory(), colours_, mode_ == 0x13, rgb);
}

void Machine::TakeDueScreenshots(int64_t uptoTicks) {
  while (nextScreenshot_ < screenshots_.size() &&
         screenshots_[nextScreenshot_].retrace * kTicksPerRetrace <= uptoTicks) {
    const Screenshot& shot = screenshots_[nextScreenshot_++];
    std::vector<uint8_t> rgb(kFrameBytes * 3);
    RenderRgb(rgb.data());
    std::string error;
    if (!WritePng(shot.path, rgb.data(), kWidth, kHeight, &error))
      std::fprintf(stderr, "%s: screenshot %s\n", ProgramName().c_str(), error.c_str());
  }
}

void Machine::PresentIfChanged() {
  if (!changed_) return;
  changed_ = false;
  backend_->Present(DisplayMemory(), colours_, mode_ == 0x13, displayChanges_);
  displayChanges_.Clear();
}

}  // namespace platform
