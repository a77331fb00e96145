#pragma once

#include <string>

namespace TQ::Platform
{
// The absolute path of the running program's file; empty when the system does not
// tell it.
std::string GetExecutablePath();
} // namespace TQ::Platform
