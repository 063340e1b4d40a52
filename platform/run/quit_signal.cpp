// Turns SIGINT, SIGTERM and SIGHUP into a flag the machines poll; a later signal ends at once.
#include "platform/run/quit_signal.h"

#include <unistd.h>

#include <csignal>
#include <ctime>
#include <initializer_list>

namespace platform {
namespace {

volatile std::sig_atomic_t gSignalled = 0;
// When the first signal came, on the monotonic clock (written and read only in the handler).
volatile std::sig_atomic_t gFirstSecond = 0;
volatile long gFirstNanoseconds = 0;

// A logout sends its signals together (SIGHUP from the terminal, SIGTERM from the session): one
// that comes this soon after the first is the same request, still being carried out.
constexpr long kSameRequestNanoseconds = 1000000000L;

long NanosecondsSinceFirst() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);  // safe in a signal handler
  return (now.tv_sec - gFirstSecond) * 1000000000L + (now.tv_nsec - gFirstNanoseconds);
}

void OnQuitSignal(int sig) {
  if (gSignalled) {
    if (NanosecondsSinceFirst() < kSameRequestNanoseconds) return;
    // Asked again later: the program is not answering, so stop without the orderly steps.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  gFirstSecond = static_cast<std::sig_atomic_t>(now.tv_sec);
  gFirstNanoseconds = now.tv_nsec;
  gSignalled = 1;
}

}  // namespace

void InstallQuitSignals() {
  struct sigaction action = {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  // One handler at a time, so that the first signal's moment is whole before another looks at it.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGHUP);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

bool QuitSignalled() { return gSignalled != 0; }
void ClearQuitSignal() { gSignalled = 0; }

}  // namespace platform
