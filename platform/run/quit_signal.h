// SIGINT, SIGTERM and SIGHUP (a closed terminal, a logout) become a request to end the program,
// which the machines report through Machine::QuitRequested so the game can end through its
// shutdown steps. Signals within a second of the first are that same request; one after it ends
// the program at once.
#pragma once

namespace platform {

void InstallQuitSignals();
bool QuitSignalled();
void ClearQuitSignal();  // for tests

}  // namespace platform
