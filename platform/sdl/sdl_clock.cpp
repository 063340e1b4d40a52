// Retrace timing and the time of day for the SDL machine.
#include "platform/sdl/sdl_clock.h"

#include <SDL2/SDL_timer.h>
#include <sys/time.h>

#include <ctime>

#include "platform/machine/platform.h"

namespace platform::sdl {

// Whole seconds and the rest are converted apart so that neither product can overflow, however
// long the machine runs and whatever the counter's frequency.
int64_t TicksFromCounts(uint64_t counts, uint64_t frequency) {
  uint64_t seconds = counts / frequency, rest = counts % frequency;
  return static_cast<int64_t>(seconds * kTicksPerSecond + rest * kTicksPerSecond / frequency);
}

uint64_t CountsFromTicks(int64_t ticks, uint64_t frequency) {
  if (ticks <= 0) return 0;
  uint64_t seconds = static_cast<uint64_t>(ticks / kTicksPerSecond);
  uint64_t rest = static_cast<uint64_t>(ticks % kTicksPerSecond);
  return seconds * frequency + (rest * frequency + kTicksPerSecond - 1) / kTicksPerSecond;
}

int64_t NextRetraceStart(int64_t ticks) { return (ticks / kTicksPerRetrace + 1) * kTicksPerRetrace; }

bool InRetraceAt(int64_t ticks) { return ticks % kTicksPerRetrace < 60; }

double TimeOfDayFrom(int hours, int minutes, int seconds, int microseconds) {
  int hundredths = microseconds / 10000;
  // Counted in whole hundredths first so that the result is the nearest double to them.
  int64_t total = ((hours * 60 + minutes) * 60 + seconds) * 100LL + hundredths;
  return static_cast<double>(total) / 100.0;
}

double LocalTimeOfDay() {
  timeval now{};
  gettimeofday(&now, nullptr);
  std::tm local{};
  time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  return TimeOfDayFrom(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec));
}

RetraceClock::RetraceClock()
    : start_(SDL_GetPerformanceCounter()), frequency_(SDL_GetPerformanceFrequency()) {}

int64_t RetraceClock::Ticks() const {
  return TicksFromCounts(SDL_GetPerformanceCounter() - start_, frequency_);
}

uint64_t RetraceClock::CounterAt(int64_t ticks) const { return start_ + CountsFromTicks(ticks, frequency_); }

void RetraceClock::Restart(int64_t ticks) {
  start_ = SDL_GetPerformanceCounter() - CountsFromTicks(ticks, frequency_);
}

}  // namespace platform::sdl
