// SIGINT and SIGTERM become a request to end the program, which the machines report through
// Machine::QuitRequested so the game can end through its shutdown steps.
#pragma once

namespace platform {

void InstallQuitSignals();
bool QuitSignalled();
void ClearQuitSignal();  // for tests

}  // namespace platform
