#pragma once

#include <string>

namespace Platform
{
// The login name of the user running the process; empty when the system cannot
// tell. At most 256 characters.
std::string GetUserName();
} // namespace Platform
