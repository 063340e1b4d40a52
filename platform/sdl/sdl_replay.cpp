// The window replay: the headless run, shown at the watcher's pace.
#include "platform/sdl/sdl_replay.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/run/quit_signal.h"
#include "platform/run/recorder.h"
#include "platform/sdl/sdl_x11.h"
#include "platform/select/machines.h"

namespace platform::sdl {
namespace {

// Frames come far faster than a screen shows them at high speeds; the window shows the latest
// one this often.
constexpr double kShowEverySeconds = 1.0 / 75;
// Further behind the real clock than this, the replay goes on from where it is.
constexpr int64_t kMostBehindTicks = kTicksPerSecond / 4;
// In rising order, since a pad steps to the neighbouring entry. SteerBy has the last index, 4,
// written out, so a change of length must be made there too.
constexpr int kSpeeds[] = {1, 2, 4, 8, 16};
// How long the replay's mark stays after the replay starts showing or a key.
constexpr double kReplayMarkSeconds = 3;

}  // namespace

std::string ReplayTitle(const std::string& program, int speed, bool paused) {
  return program + ": replay at " + std::to_string(speed) + "x" + (paused ? ", paused" : "");
}

std::string ReplayMark(int speed, bool paused) {
  return "Replay at " + std::to_string(speed) + "x" + (paused ? ", paused" : "") +
         "\nSpace pause  1 2 4 8 speed  Esc end";
}

ReplayBackend::ReplayBackend(std::unique_ptr<Video> video, double startTime, std::vector<ScriptedKey> keys,
                             int speed)
    : video_(std::move(video)), run_(startTime, std::move(keys)), speed_(speed) {
  pads_.Start();
  OutsideKeys::Watch();
  ShowTitle();
}

ReplayBackend::~ReplayBackend() {
  // Nothing here calls a display that is gone (see CloseVideo).
  if (!DisplayGone()) {
    X11EndAtOnceOnLoss(true);
    pads_.Stop();
  }
  CloseVideo(std::move(video_));
}

bool ReplayBackend::DisplayGone() {
  if (displayGone_) return true;
  const std::string loss = X11Loss();
  if (loss.empty()) return false;
  // Ending the replay here also gets SleepUntil out of its loop, which looks at ended_ after each
  // pump.
  displayGone_ = ended_ = true;
  NoteDisplayLoss(loss);
  return true;
}

void ReplayBackend::CheckDisplay() {
  if (!DisplayGone()) X11Ask(video_->Window());
  DisplayGone();
}

void ReplayBackend::ShowMark(const std::string& mark) {
  programMark_ = mark;
  UpdateMark();
}

// The replay's own mark covers the program's while paused or until replayMarkUntil_. SleepUntil
// calls this on each round, which is how the mark gives way once its time is up.
void ReplayBackend::UpdateMark() {
  if (DisplayGone()) return;
  const bool replays = paused_ || SDL_GetPerformanceCounter() < replayMarkUntil_;
  const window::MarkLines lines = window::MarkLinesOf(replays ? ReplayMark(speed_, paused_) : programMark_);
  // Unchanged lines stop here, so the frequent calls do not redraw the picture each time.
  if (lines == video_->Mark()) return;
  video_->SetMark(lines);
  ShowLatest();
}

void ReplayBackend::ShowTitle() {
  if (DisplayGone()) return;
  SDL_SetWindowTitle(video_->Window(), ReplayTitle(video_->Title(), speed_, paused_).c_str());
}

void ReplayBackend::SetSpeed(int speed) {
  // The same speed again must not reach Rebase, which would cut the current wait short.
  if (speed == speed_) return;
  speed_ = speed;
  Rebase();
  ShowTitle();
}

// Takes the real counter and the run's clock as one new starting point for pacing. Without it a
// new speed would apply to time already shown: after 10 real seconds at 2x the run is at 20 s, and
// at 1x that moment would be due only at 20 s, so the picture would stand still for ten seconds.
// Within SleepUntil the run is already at the end of its wait, so the rest of that wait falls
// away.
void ReplayBackend::Rebase() {
  baseCounter_ = SDL_GetPerformanceCounter();
  baseTicks_ = run_.Now();
}

void ReplayBackend::ShowLatest() {
  if (!showing_ || !frame_ || DisplayGone()) return;
  if (picture_) video_->Reveal();
  // The display may have been lost while the window was revealed, so it is asked about again
  // before drawing.
  if (DisplayGone()) return;
  video_->Show(frame_, colours_, picture_);
  lastShown_ = SDL_GetPerformanceCounter();
  unshown_ = false;
  DisplayGone();
}

void ReplayBackend::Present(const uint8_t* frame, const uint8_t* colours, bool picture, const FrameChanges&) {
  // The pointers are kept and drawn from again later, on a redraw or a new mark, so the buffers
  // must outlive this call.
  frame_ = frame;
  colours_ = colours;
  picture_ = picture;
  // A frame too soon after the last one stays marked, and SleepUntil draws it when there is real
  // time to spare. The last frame before a long wait is therefore still seen.
  unshown_ = true;
  if (!showing_) return;
  const uint64_t now = SDL_GetPerformanceCounter();
  if (now - lastShown_ >= static_cast<uint64_t>(kShowEverySeconds * SDL_GetPerformanceFrequency()))
    ShowLatest();
}

void ReplayBackend::StartShowing() {
  showing_ = true;
  // What ran before this was not paced; counting from here keeps it from being waited for now.
  Rebase();
  replayMarkUntil_ =
      SDL_GetPerformanceCounter() + static_cast<uint64_t>(kReplayMarkSeconds * SDL_GetPerformanceFrequency());
  UpdateMark();
  ShowLatest();
}

void ReplayBackend::Steer(const SDL_Event& event) {
  if (outsideKeys_.Drop(event)) return;
  // Any key shows the replay's mark again for a while.
  if ((event.type == SDL_KEYDOWN && !event.key.repeat) || event.type == SDL_CONTROLLERBUTTONDOWN) {
    replayMarkUntil_ = SDL_GetPerformanceCounter() +
                       static_cast<uint64_t>(kReplayMarkSeconds * SDL_GetPerformanceFrequency());
  }
  SteerBy(event);
  // Comes after SteerBy, so that the mark tells the speed and pause this event has just set.
  UpdateMark();
}

void ReplayBackend::SteerBy(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: ended_ = true; break;
    case SDL_KEYDOWN:
      if (event.key.repeat) break;
      switch (event.key.keysym.scancode) {
        case SDL_SCANCODE_ESCAPE: ended_ = true; break;
        case SDL_SCANCODE_SPACE:
          paused_ = !paused_;
          Rebase();
          ShowTitle();
          break;
        case SDL_SCANCODE_1:
        case SDL_SCANCODE_KP_1: SetSpeed(1); break;
        case SDL_SCANCODE_2:
        case SDL_SCANCODE_KP_2: SetSpeed(2); break;
        case SDL_SCANCODE_4:
        case SDL_SCANCODE_KP_4: SetSpeed(4); break;
        case SDL_SCANCODE_8:
        case SDL_SCANCODE_KP_8: SetSpeed(8); break;
        default: break;
      }
      break;
    case SDL_WINDOWEVENT:
      video_->FollowRealSize();
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        video_->Redraw();
        ShowLatest();
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      video_->ForgetTextures();
      ShowLatest();
      break;
    default: {
      // A pad: Start pauses, B or Back ends, the d-pad across is slower and faster.
      std::vector<std::string> typed;
      pads_.OnEvent(event, &typed);
      for (const std::string& key : typed) {
        // Looked up for each key, as the one before may have changed the speed. A speed not in the
        // table gives 5, from which left goes to 16 and right does nothing.
        const int at = static_cast<int>(std::find(std::begin(kSpeeds), std::end(kSpeeds), speed_) - kSpeeds);
        if (key == "P") {
          paused_ = !paused_;
          Rebase();
          ShowTitle();
        } else if (key == "\x1b") {
          ended_ = true;
        } else if (key == std::string("\0K", 2) && at > 0) {
          SetSpeed(kSpeeds[at - 1]);
        } else if (key == std::string("\0M", 2) && at < 4) {
          SetSpeed(kSpeeds[at + 1]);
        }
      }
      break;
    }
  }
}

void ReplayBackend::PumpEvents() {
  // A signal is no SDL event, so it is looked for on each pump.
  if (QuitSignalled()) ended_ = true;
  SDL_Event event;
  while (!DisplayGone() && SDL_PollEvent(&event)) Steer(event);
}

void ReplayBackend::SleepUntil(int64_t ticks, bool wakeOnInput) {
  // The run moves exactly as the headless one; only the showing waits for the real clock.
  run_.SleepUntil(ticks, wakeOnInput);
  // Until StartShowing the run goes on without any wait.
  if (!showing_) return;
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  for (;;) {
    PumpEvents();
    // run_ has finished its sleep already, so leaving early shortens only the real wait.
    if (ended_) return;
    UpdateMark();
    // A pause has no due time: the loop stays here and wakes at least every 100 ms to notice a
    // signal or a lost display. Unpausing rebases, so the run then goes on at once.
    if (paused_) {
      ShowLatest();
      SDL_Event event;
      if (!DisplayGone() && SDL_WaitEventTimeout(&event, 100)) Steer(event);
      continue;
    }
    // Run time divided by the speed: at 4x, a run 8 s past its base is due 2 real seconds after
    // baseCounter_.
    const uint64_t due =
        baseCounter_ + CountsFromTicks((run_.Now() - baseTicks_), frequency) / static_cast<uint64_t>(speed_);
    const uint64_t now = SDL_GetPerformanceCounter();
    if (now >= due) break;
    if (unshown_) ShowLatest();
    if (DisplayGone()) return;
    const uint64_t leftMs = (due - now) * 1000 / frequency;
    // SDL's wait ends a millisecond early and the rest is slept in nanoseconds: with 30 ms left it
    // waits up to 29, then the loop measures again. The 100 ms limit keeps signals and the mark's
    // end noticed in long waits.
    if (leftMs >= 2) {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(std::min<uint64_t>(leftMs - 1, 100)))) Steer(event);
    } else {
      std::this_thread::sleep_for(std::chrono::nanoseconds((due - now) * 1000000000 / frequency));
    }
  }
  // A replay that fell behind (a slow machine, a stopped process) is not made to race.
  const int64_t behind = TicksFromCounts(SDL_GetPerformanceCounter() - baseCounter_, frequency) * speed_ -
                         (run_.Now() - baseTicks_);
  // The lag is counted in run ticks, so the limit grows with the speed: at 8x, a quarter of a real
  // second is two seconds of the run.
  if (behind > kMostBehindTicks * speed_) Rebase();
}

}  // namespace platform::sdl
