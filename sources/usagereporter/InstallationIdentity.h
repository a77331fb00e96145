#pragma once

#include <string>

namespace UsageReports
{
// The setting that names this installation in usage reports and update checks.
constexpr const char* kInstallationIdSetting = "installationID";

// This installation's identifier: the setting's value, made once as 32 random
// hexadecimal digits (and saved) while it is empty.
std::string InstallationIdentity();
} // namespace UsageReports
