// The breakpoint trap: stop in a debugger when one is attached, and do nothing otherwise.
#pragma once

namespace platform {

// True when a tracer (a debugger) is attached to this process.
bool DebuggerAttached();
// Raises SIGTRAP only when a debugger is attached, so a program run on its own never dies of it.
void BreakIfDebugged();

}  // namespace platform
