// Typed keys, the time of day, waiting and the program's status, from the machine it runs on.
#include "host/keys_clock.h"

#include "platform/machine/platform.h"

namespace host {

std::string PollKey() { return platform::Current().PollKey().value_or(""); }

std::string UpperCase(const std::string& s) {
  std::string upper = s;
  // Only the 26 ASCII letters: other bytes, such as the 0 of an extended key, pass unchanged.
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

void DropQueuedKeys() {
  while (!PollKey().empty()) {}
}

void AtRest(const std::string& where) { platform::Current().AtRest(where); }

float SecondsTimer() { return static_cast<float>(platform::Current().TimeOfDay()); }

void ShowStatus(const std::string& status) { platform::Current().ShowStatus(status); }
void ShowMark(const std::string& mark) { platform::Current().ShowMark(mark); }
void Announce(const std::string& words) { platform::Current().Announce(words); }

void SleepOrKey(int32_t seconds) {
  // A negative count waits like 0: for a key only.
  platform::Current().SleepOrKey(seconds > 0 ? static_cast<double>(seconds) : 0.0);
}

}  // namespace host
