// The top-level states and the functions that run them; each returns the state that follows.
#pragma once

enum class State { StartUp, Title, MenuEnter, MenuFrame, GameStart, PlayFrame, GameEnd, Shutdown };

State StartUp();
State Title();
State MenuEnter();
State MenuFrame();
State GameStart();
State PlayFrame();
State GameEnd();
// Ends the program (throws host::ProgramEnd); never returns.
[[noreturn]] void Shutdown();

// The demo pilot: one step of steering towards the lowest gift in the bounce stretch.
void RunPilot();

// Runs the states from StartUp until the program ends (host::ProgramEnd). An end asked for
// from outside goes through the shutdown steps at once; a player's game under way counts for
// the record as it would at its end.
[[noreturn]] void RunStates();
