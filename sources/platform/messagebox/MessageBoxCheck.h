#pragma once

#include "platform/messagebox/MessageBoxProvider.h"

#include <string>

namespace TQ::Platform
{
// The answers of MessageBoxCheck for its two buttons, as the desktop's boxes number them.
constexpr int kMessageBoxCheckYes = 6;
constexpr int kMessageBoxCheckNo = 7;

// A Yes/No question with a "Don't show this message again" check box. Once the user
// has ticked it, later calls under the same value name answer defaultResult at once
// without showing the box; the choice is kept in the user's configuration folder.
// Without a registered provider nobody can answer, and defaultResult is returned
// too. A value name of anything but letters, digits and '_' is never remembered.
int MessageBoxCheck(MessageBoxRequest request, int defaultResult, const std::string& valueName);
} // namespace TQ::Platform
