// The headless machine in a page: the same virtual clock and script, with a pause for the
// browser every so often. The pauses take no virtual time, so the run stays deterministic.
#include <emscripten.h>

#include "platform/run/scripted_run.h"
#include "platform/web/web_machines.h"

extern "C" {
void gr_web_shows_from(double retrace);                    // web_library.js
void gr_web_game_starts(double retrace, int playersGame);  // web_library.js
void gr_web_run_progress(double retrace);                  // web_library.js
void gr_web_announce(const char* words);                   // web_library.js
}

namespace platform::web {
namespace {

// Wall time between pauses; short enough that the page answers, long enough to cost little.
constexpr double kRunMillisecondsBetweenPauses = 50;

class YieldingHeadlessBackend : public ScriptedBackend {
 public:
  using ScriptedBackend::ScriptedBackend;

  // A replay run here tells the page where the part it shows starts, for its length, and
  // where each game starts, for the game it opens at.
  void StartShowing() override { gr_web_shows_from(static_cast<double>(Now() / kTicksPerRetrace)); }
  void GameStarts(int64_t retrace, bool playersGame) override {
    gr_web_game_starts(static_cast<double>(retrace), playersGame ? 1 : 0);
  }
  // The page's screen-reader line says how the game stands, as it does for a game played here.
  void Announce(const std::string& words) override { gr_web_announce(words.c_str()); }

  void SleepUntil(int64_t ticks, bool wakeOnInput) override {
    ScriptedBackend::SleepUntil(ticks, wakeOnInput);
    double now = emscripten_get_now();
    if (now - lastPause_ < kRunMillisecondsBetweenPauses) return;
    // How far the run has come, for a page that waits on it.
    gr_web_run_progress(static_cast<double>(Now() / kTicksPerRetrace));
    emscripten_sleep(0);
    lastPause_ = emscripten_get_now();
  }

 private:
  double lastPause_ = emscripten_get_now();
};

}  // namespace

std::unique_ptr<Machine> CreateYieldingHeadlessMachine(const HostOptions& options, std::string* error) {
  ScriptedRun run;
  if (!PrepareScriptedRun(options, &run, error)) return nullptr;
  OpenReplayAtPagesGame(&run.options);
  return std::make_unique<Machine>(
      run.options, std::make_unique<YieldingHeadlessBackend>(run.options.startTime, std::move(run.keys)),
      std::move(run.observer));
}

}  // namespace platform::web
