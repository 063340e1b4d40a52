// Turns SIGINT and SIGTERM into a flag the machines poll; a second signal ends at once.
#include "platform/run/quit_signal.h"

#include <unistd.h>
#include <csignal>

namespace platform {
namespace {

volatile std::sig_atomic_t gSignalled = 0;

void OnQuitSignal(int sig) {
  if (gSignalled) {
    // The user asked twice: the program is not answering, so stop without the orderly steps.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  gSignalled = 1;
}

}  // namespace

void InstallQuitSignals() {
  struct sigaction action = {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool QuitSignalled() { return gSignalled != 0; }
void ClearQuitSignal() { gSignalled = 0; }

}  // namespace platform
