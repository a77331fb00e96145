#pragma once

#include <string>

namespace TQ
{
// The words a message uses for a failed write's errno: "no space" for a full disk,
// a full quota or a file-size limit, the system's text for any other error.
std::string WriteErrorText(int error);
// Whether the errno of a failed write says there was no room for it.
bool IsNoSpaceError(int error);
} // namespace TQ
