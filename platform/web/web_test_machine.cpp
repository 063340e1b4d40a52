// The headless machine in a page: the same virtual clock and script, with a pause for the
// browser every so often. The pauses take no virtual time, so the run stays deterministic.
#include <emscripten.h>

#include "platform/headless/headless_machine.h"
#include "platform/key_script.h"
#include "platform/web/web_machines.h"

namespace platform::web {
namespace {

// Wall time between pauses; short enough that the page answers, long enough to cost little.
constexpr double kRunMillisecondsBetweenPauses = 50;

class YieldingHeadlessBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;

  void SleepUntil(int64_t ticks, bool wakeOnInput) override {
    HeadlessBackend::SleepUntil(ticks, wakeOnInput);
    double now = emscripten_get_now();
    if (now - lastPause_ < kRunMillisecondsBetweenPauses) return;
    emscripten_sleep(0);
    lastPause_ = emscripten_get_now();
  }

 private:
  double lastPause_ = emscripten_get_now();
};

}  // namespace

std::unique_ptr<Machine> CreateYieldingHeadlessMachine(const HostOptions& options, std::string* error) {
  std::vector<ScriptedKey> keys;
  if (!options.keysFile.empty()) {
    KeyScript script = LoadKeyScript(options.keysFile);
    if (!script.error.empty()) {
      if (error) *error = script.error;
      return nullptr;
    }
    keys = std::move(script.keys);
  }
  return std::make_unique<Machine>(
      options, std::make_unique<YieldingHeadlessBackend>(options.startTime, std::move(keys)));
}

}  // namespace platform::web
