#pragma once

namespace TQ::Platform
{
// True when a debugger is attached to this process.
bool IsDebuggerAttached();
// Stops in the attached debugger; does nothing when none is attached, so the
// "Debug" answer of an assertion never ends the process on a user's machine.
void BreakIntoDebugger();
} // namespace TQ::Platform
