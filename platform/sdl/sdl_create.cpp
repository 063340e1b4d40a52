// Opening the window machine, or saying why no window can be had.
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/run/quit_signal.h"
#include "platform/run/recorder.h"
#include "platform/run/scripted_run.h"
#include "platform/sdl/sdl_machine.h"
#include "platform/sdl/sdl_replay.h"
#include "platform/sdl/sdl_x11.h"
#include "platform/select/machines.h"

namespace platform {
namespace {

// While SDL tries its video drivers, libraries under it may print lines of their own (the
// Wayland client does when XDG_RUNTIME_DIR is unset). SDL_GetError says why no driver
// started, and the program says that on one line of its own, so those lines are dropped.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && sink >= 0) ::dup2(sink, STDERR_FILENO);
    if (sink >= 0) ::close(sink);
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

int InitVideoQuietly() {
  QuietStandardError quiet;
  return SDL_InitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

std::unique_ptr<Machine> CreateSdlMachine(const HostOptions& options, std::string* error) {
  // Our own handlers turn SIGINT and SIGTERM into the quit request; SDL's would only
  // duplicate that as an SDL_QUIT event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  InstallQuitSignals();
  auto fail = [error](const std::string& reason) -> std::unique_ptr<Machine> {
    if (error) {
      *error = "cannot open a window: " + reason + "; run with --headless to use the headless machine";
    }
    return nullptr;
  };
  if (InitVideoQuietly() != 0) {
    std::string reason = SDL_GetError();
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();  // what the failed start set up
    return fail(reason);
  }
  // With no display SDL falls back to drivers that show nothing; only a caller that names one
  // (tests do) wants that.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
      !(asked && SDL_strcasecmp(asked, driver) == 0)) {
    sdl::ReleaseVideo();
    return fail("no display found (DISPLAY and WAYLAND_DISPLAY name none that answers)");
  }
  std::string reason;
  std::unique_ptr<sdl::Video> video = sdl::Video::Open(options, &reason);
  if (!video) {
    sdl::ReleaseVideo();
    return fail(reason);
  }
  // A display that goes away during the run ends it in order, with the record saved.
  sdl::WatchX11Connection(video->Window());
  if (!options.replayScript.empty()) {
    // A replay runs on the headless machine's clock and keys; the window only shows it.
    ScriptedRun run;
    if (!PrepareScriptedRun(options, &run, error)) {
      video.reset();
      sdl::ReleaseVideo();
      return nullptr;
    }
    auto backend = std::make_unique<sdl::ReplayBackend>(std::move(video), run.options.startTime,
                                                        std::move(run.keys), run.options.replaySpeed);
    return std::make_unique<Machine>(run.options, std::move(backend), std::move(run.observer));
  }
  // The run's clock starts at the time of day now, as a PC's did, unless one is given.
  const double startTime = options.startTimeGiven ? options.startTime : sdl::LocalTimeOfDay();
  Machine::InputObserver observer;
  if (!options.recordFile.empty()) {
    // Only once a window is had, so that a start that fails leaves an earlier recording alone.
    observer = StartRecording(options.recordFile, startTime, error);
    if (!observer) {
      video.reset();
      sdl::ReleaseVideo();
      return nullptr;
    }
  }
  return std::make_unique<Machine>(options, std::make_unique<sdl::SdlBackend>(std::move(video), startTime),
                                   std::move(observer));
}

}  // namespace platform
