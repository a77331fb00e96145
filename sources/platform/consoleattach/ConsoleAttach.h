#pragma once

namespace TQ::Platform
{
// Gives the process a console for its standard streams when the host asks for one.
// A process on this system keeps the streams its parent handed it, so there is
// nothing to attach; the call only records that the host asked.
void AttachConsole();
} // namespace TQ::Platform
