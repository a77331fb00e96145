#pragma once

#include <string>

namespace PyZovista
{
// All that the "logger" module has been given to write since the library loaded.
std::string GetCapturedOutput();
} // namespace PyZovista
