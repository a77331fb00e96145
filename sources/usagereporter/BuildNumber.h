#pragma once

#include <string>

namespace UsageReports
{
// The build text's leading decimal digits as a number: 0 when there are none, the
// largest int when they do not fit one.
int LeadingDigits(const std::string& text);
// A build without a release number calls itself this.
constexpr const char* kLocalBuild = "local";
} // namespace UsageReports
