#pragma once

#include <string>

namespace TQ::Platform
{
// The process's current working folder; empty when it cannot be determined.
std::string QueryWorkingDirectory();
} // namespace TQ::Platform
