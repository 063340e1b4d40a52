// Watching a recording in the page: the headless machine's clock and script, so the run is the
// native headless replay's exactly, shown on the canvas at the pace the page's controls ask
// for (Module.replayPace(): 0 while paused, else the speed). What comes before the first game
// is run without being shown, as fast as the page allows.
#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/run/scripted_run.h"
#include "platform/web/web_machines.h"

EM_JS(double, gr_replay_pace, (), { return Module['replayPace'] ? Module['replayPace']() : 1; });
EM_JS(double, gr_replay_shows_from, (), { return Module['replayShowsFrom'] || 0; });

extern "C" {
void gr_web_show(const uint8_t* frame, const uint8_t* colours, int picture);  // web_library.js
}

namespace platform::web {
namespace {

constexpr double kTicksPerMillisecond = kTicksPerSecond / 1000.0;
// Frames are drawn at most this often; at high speeds the page shows the latest.
constexpr double kDrawEveryMs = 1000.0 / 75;

class WebReplayBackend : public ScriptedBackend {
 public:
  using ScriptedBackend::ScriptedBackend;

  void Present(const uint8_t* frame, const uint8_t* colours, bool picture, const FrameChanges&) override {
    // The program leaves the picture as it ends; a replay that is over keeps its last one.
    if (!picture && picture_) return;
    frame_ = frame;
    colours_ = colours;
    picture_ = picture;
    unshown_ = true;
    if (showing_ && emscripten_get_now() - lastDraw_ >= kDrawEveryMs) Draw();
  }

  void StartShowing() override {
    showing_ = true;
    Rebase(1);
    Draw();
  }

  void SleepUntil(int64_t ticks, bool wakeOnInput) override {
    ScriptedBackend::SleepUntil(ticks, wakeOnInput);
    if (!showing_) {
      // Computed, not shown: only a pause now and then so that the page stays alive.
      if (emscripten_get_now() - lastPause_ > 50) {
        emscripten_sleep(0);
        lastPause_ = emscripten_get_now();
      }
      return;
    }
    for (;;) {
      const double pace = gr_replay_pace();
      if (pace != pace_) Rebase(pace);
      if (pace <= 0) {
        if (unshown_) Draw();
        emscripten_sleep(50);
        continue;
      }
      const double due = baseMs_ + (Now() - baseTicks_) / kTicksPerMillisecond / pace;
      const double now = emscripten_get_now();
      if (now >= due) break;
      if (unshown_) Draw();
      emscripten_sleep(static_cast<unsigned>(std::max(1.0, std::floor(due - now))));
    }
    // Far behind the real clock (a tab in the background), the replay goes on from here.
    if (emscripten_get_now() - (baseMs_ + (Now() - baseTicks_) / kTicksPerMillisecond / pace_) > 250)
      Rebase(pace_);
  }

 private:
  void Rebase(double pace) {
    pace_ = pace;
    baseMs_ = emscripten_get_now();
    baseTicks_ = Now();
  }

  // The page reads display memory and the colours when it next paints, so it shows the latest
  // frame however many retraces passed since it last painted.
  void Draw() {
    if (!frame_) return;
    gr_web_show(frame_, colours_, picture_ ? 1 : 0);
    lastDraw_ = emscripten_get_now();
    unshown_ = false;
  }

  bool showing_ = false, unshown_ = false, picture_ = false;
  double pace_ = 1, baseMs_ = 0, lastDraw_ = 0, lastPause_ = emscripten_get_now();
  int64_t baseTicks_ = 0;
  const uint8_t* frame_ = nullptr;
  const uint8_t* colours_ = nullptr;
};

}  // namespace

void OpenReplayAtPagesGame(HostOptions* options) {
  const double from = gr_replay_shows_from();
  if (!options->replayScript.empty() && from > 0) options->replayShowsFrom = static_cast<int64_t>(from);
}

std::unique_ptr<Machine> CreateWebReplayMachine(const HostOptions& options, std::string* error) {
  ScriptedRun run;
  if (!PrepareScriptedRun(options, &run, error)) return nullptr;
  OpenReplayAtPagesGame(&run.options);
  return std::make_unique<Machine>(
      run.options, std::make_unique<WebReplayBackend>(run.options.startTime, std::move(run.keys)),
      std::move(run.observer));
}

}  // namespace platform::web
