// The top-level states, and the state machine that runs them: each state's function returns
// the state that follows. The states' functions live beside their code: Title in title.h, the
// menu's in menu.h, a game's in play.h.
#pragma once

enum class State { StartUp, Title, MenuEnter, MenuFrame, GameStart, PlayFrame, GameEnd, Shutdown };

State StartUp();
// Ends the program (throws host::ProgramEnd); never returns.
[[noreturn]] void Shutdown();

// Runs the states from StartUp until the program ends (host::ProgramEnd). An end asked for
// from outside goes through the shutdown steps at once; a player's game under way counts for
// the record as it would at its end.
[[noreturn]] void RunStates();
